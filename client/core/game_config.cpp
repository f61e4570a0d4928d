/*
 * Produces the game configuration in two stages. At start, the build settings are read over the
 * built-in defaults, and the first bad value throws InvalidSetting through fail(). Later,
 * CurrentConfig lays the service's record over its own defaults with mergeServiceConfig, which
 * skips what it can't read instead of throwing, and then tells its listeners. The tier functions
 * at the end work on the order of the tiers list, so its lowest-first order matters to them.
 */
#include "core/game_config.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/json_read.h"
#include "core/strings.h"
#include "platform/number_text.h"

namespace mv {

GameConfig defaultGameConfig() {
  GameConfig c;
  c.regions = {{"na", "NA", "North America"}, {"sa", "SA", "South America"}, {"eu", "EU", "Europe"},
               {"asia", "ASIA", "Asia"}};
  c.maps = {{"3rd-supply-base", "3rd Supply Base"}, {"city-cat", "City Cat"}, {"cross-port", "Cross Port"},
            {"metro", "Metro"},                     {"provence", "Provence"}, {"dragon-road", "Dragon Road"}};
  c.sides = {"attack", "defence"};
  // Letters run from lowest to highest and each takes its three suffixes in turn: F-, F, F+, D-
  // and so on up to S+, which makes 7 x 3 = 21 tiers.
  for (char letter : std::string("FDCBAGS"))
    for (const char* suffix : {"-", "", "+"}) c.tiers.push_back(std::string(1, letter) + suffix);
  // One floor per tier, 55 apart: index 0 gives 620 and index 20 gives 620 + 1100 = 1720.
  for (size_t i = 0; i < c.tiers.size(); ++i) c.tierFloors.push_back(620 + 55 * double(i));
  return c;
}

// The bans add up to 5, which leaves one of the six default maps.
std::vector<VetoStep> defaultVeto() { return {{1, 1}, {2, 3}, {1, 1}}; }

namespace {

[[noreturn]] void fail(const std::string& setting, const std::string& detail) {
  throw InvalidSetting(setting + " is invalid: " + detail);
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as people write one ("12", "-1.5", ".5", "1e3"); nothing else reads as one.
std::optional<double> readNumber(const std::string& text) {
  size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers but "." and "-" are
  // not.
  size_t digits = 0;
  while (i < n && isDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent mark needs digits of its own: "1e3" passes, "1e" does not.
    size_t exponent = 0;
    while (i < n && isDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  // The whole text must be used up, so "12px" is refused rather than read as 12.
  if (i != n) return std::nullopt;
  double d = numberValue(text);
  // The checks above put no limit on size, so a result too large for a double is turned away here.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// The fallback is returned without a range check. The value is judged by its size and not its
// spelling, so "1e1" reads as 10.
int readWhole(const BuildSettings& s, const char* name, int fallback, int min, int max) {
  std::string text = s.get(name);
  if (text.empty()) return fallback;
  auto n = readNumber(text);
  if (!n || std::floor(*n) != *n) fail(name, "expected a whole number, got " + inQuotes(text));
  // The range is checked while the value is still a double, because converting one that doesn't
  // fit an int is undefined.
  if (*n < min || *n > max)
    fail(name, "expected " + std::to_string(min) + "-" + std::to_string(max) + ", got " + text);
  return int(*n);
}

// A blank setting takes the fallback, but one that holds only separators, such as ",", is an
// error. Blank entries among others are dropped: "red, ,blue" gives two.
std::vector<std::string> readList(const BuildSettings& s, const char* name, std::vector<std::string> fallback) {
  std::string text = s.get(name);
  if (text.empty()) return fallback;
  std::vector<std::string> out;
  for (auto& entry : split(text, ','))
    if (auto t = trim(entry); !t.empty()) out.push_back(t);
  if (out.empty()) fail(name, "at least one entry is required");
  return out;
}

struct IdName {
  std::string id, name;
};

// Each entry is "id:name". The id is lowercased before it is checked, a missing name is replaced
// by the id, and pieces after the second are ignored, so "Na:North America:extra" gives na and
// North America.
std::vector<IdName> readIdNames(const std::string& name, const std::string& text, const char* example,
                                const char* what) {
  std::vector<IdName> out;
  std::set<std::string> seen;
  for (auto& entry : split(text, ',')) {
    auto pieces = split(entry, ':');
    std::string id = toLowerAscii(trim(pieces[0]));
    if (id.empty() || id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
      fail(name, inQuotes(entry) + " has no usable id (expected " + inQuotes(example) + ")");
    out.push_back({id, pieces.size() > 1 ? trim(pieces[1]) : id});
    seen.insert(id);
  }
  // The set drops repeats and the list keeps them, so differing sizes mean a duplicate. Ids are
  // compared in lower case, so "a" and "A" clash.
  if (seen.size() != out.size()) fail(name, std::string(what) + " ids must be unique");
  return out;
}

// Case doesn't matter, and the error quotes the lowercased word. No return follows fail() because
// it never comes back.
bool readYesNo(const BuildSettings& s, const char* name, bool fallback) {
  std::string text = s.get(name);
  if (text.empty()) return fallback;
  std::string v = toLowerAscii(text);
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  fail(name, "expected true or false, got " + inQuotes(v));
}

std::vector<VetoStep> readVeto(const BuildSettings& s, size_t maps) {
  const char* name = "MV_VETO";
  std::string text = s.get(name);
  if (text.empty()) {
    // The default order bans five maps, so it fits a pool of exactly six; another pool size must
    // bring its own order.
    if (maps != 6)
      fail(name, "required: " + std::to_string(maps) + " maps need a ban order that leaves one standing");
    return defaultVeto();
  }
  std::vector<VetoStep> steps;
  int64_t total = 0;
  for (auto& raw : split(text, ',')) {
    // A or B, optional spaces, then decimal digits.
    std::string step = trim(raw);
    // The search starts after the letter, so "b 3" finds its digits at index 2. A lone "A" finds
    // nothing, leaves the digits empty and is refused below.
    size_t at = step.empty() ? 0 : step.find_first_not_of(' ', 1);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "A" and "a" are the same
    // team.
    const char letter = step.empty() ? 0 : char(step[0] | 0x20);
    std::string digits = at == std::string::npos ? "" : step.substr(at);
    if ((letter != 'a' && letter != 'b') || digits.empty() ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      fail(name, inQuotes(raw) + " is not a step (expected \"A1\" or \"B3\")");
    // Digits beyond any pool size are clamped; they fail the total check all the same.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // Leading zeros are gone by now, so "007" counts as 7 and "0" as an empty text, meaning 0.
    // More than nine digits become a billion, which keeps stoll within range and still fits the
    // int stored below.
    int64_t bans = digits.size() > 9 ? 1'000'000'000 : (digits.empty() ? 0 : std::stoll(digits));
    if (bans < 1) fail(name, inQuotes(raw) + " bans nothing");
    steps.push_back({letter == 'a' ? 1 : 2, int(bans)});
    total += bans;
  }
  const int64_t count = int64_t(maps);
  // With six maps the steps must total 5: A1,B3,A1 passes, while A1,B1 bans 2 and would leave 4.
  if (total != count - 1)
    fail(name, "bans " + std::to_string(total) + " of " + std::to_string(count) + " maps, which leaves " +
                   std::to_string(count - total) + ". Exactly one map has to survive, so the steps must total " +
                   std::to_string(count - 1) + ".");
  return steps;
}

}  // namespace

// The order of reads matters beyond which error comes first: the party and team limits use the
// team size, the floors are checked against the tiers, and the ban order against the final map
// count.
GameConfig validateBuildSettings(const BuildSettings& s) {
  const GameConfig defaults = defaultGameConfig();
  GameConfig c = defaults;

  c.teamSize = readWhole(s, "MV_TEAM_SIZE", defaults.teamSize, 1, 32);
  c.matchSize = 2 * c.teamSize;
  c.tiers = readList(s, "MV_TIERS", defaults.tiers);

  const char* floorsName = "MV_TIER_FLOORS";
  if (std::string text = s.get(floorsName); !text.empty()) {
    std::vector<double> floors;
    // The text is known not to be blank here, so the empty fallback is not used.
    for (auto& entry : readList(s, floorsName, {})) {
      auto n = readNumber(entry);
      if (!n) fail(floorsName, inQuotes(entry) + " is not a number");
      floors.push_back(*n);
    }
    c.tierFloors = floors;
  }
  // This runs even when only one of the two lists was set, so three custom tiers without floors
  // meet the 21 default floors and fail.
  if (c.tierFloors.size() != c.tiers.size())
    fail(floorsName, std::to_string(c.tierFloors.size()) + " floors for " + std::to_string(c.tiers.size()) +
                         " tiers; they are index-aligned so the counts must match");
  // Equal neighbours are refused too: "1,3,3" fails at the last pair.
  for (size_t i = 1; i < c.tierFloors.size(); ++i)
    if (!(c.tierFloors[i] > c.tierFloors[i - 1])) fail(floorsName, "floors must increase, lowest rank first");

  if (std::string text = s.get("MV_MAPS"); !text.empty()) {
    c.maps.clear();
    for (auto& m : readIdNames("MV_MAPS", text, "havana:Havana", "map")) c.maps.push_back({m.id, m.name});
  }
  c.veto = readVeto(s, c.maps.size());
  c.maxPartySize = readWhole(s, "MV_MAX_PARTY_SIZE", c.teamSize, 1, c.teamSize);
  // The default is at least 10 and otherwise twice the team size: 4 gives 10, 7 gives 14. The
  // lower bound keeps a roster large enough to field a full team.
  c.maxTeamSize = readWhole(s, "MV_MAX_TEAM_SIZE", std::max(10, 2 * c.teamSize), c.teamSize, 128);
  if (auto v = s.get("MV_APP_NAME"); !v.empty()) c.appName = v;
  if (auto v = s.get("MV_GAME_NAME"); !v.empty()) c.gameName = v;
  if (std::string text = s.get("MV_REGIONS"); !text.empty()) {
    c.regions.clear();
    for (auto& r : readIdNames("MV_REGIONS", text, "na:North America", "region"))
      c.regions.push_back({r.id, toUpperAscii(r.id), r.name});
  }
  c.customLobbies = readYesNo(s, "MV_CUSTOM_LOBBIES", defaults.customLobbies);
  c.sides = readList(s, "MV_SIDES", defaults.sides);
  c.defaultRating = readWhole(s, "MV_DEFAULT_RATING", defaults.defaultRating, 1, 100000);
  c.placementGames = readWhole(s, "MV_PLACEMENT_GAMES", defaults.placementGames, 1, 1000);
  return c;
}

namespace {

void mergeText(const Json& r, const char* key, std::string& out) {
  if (auto v = json::text(r, key)) out = *v;
}
void mergeInt(const Json& r, const char* key, int& out) {
  // A number outside the int range is skipped like a missing one, so the cast can't change its
  // value.
  if (auto v = json::integer(r, key); v && *v >= INT32_MIN && *v <= INT32_MAX) out = int(*v);
}
void mergeBool(const Json& r, const char* key, bool& out) {
  if (auto v = json::boolean(r, key)) out = *v;
}
// An array replaces the list even if it is empty or none of its entries can be read; unreadable
// entries are left out one by one. Building the items aside leaves the old list untouched until
// the end.
template <class T, class Read>
void mergeList(const Json& r, const char* key, std::vector<T>& out, Read read) {
  const Json& v = json::field(r, key);
  if (!v.is_array()) return;
  std::vector<T> items;
  for (auto& e : v)
    if (auto item = read(e)) items.push_back(std::move(*item));
  out = std::move(items);
}

}  // namespace

GameConfig mergeServiceConfig(const GameConfig& defaults, const Json& r) {
  // Fields are merged independently and nothing is derived again: a record with only teamSize 3
  // keeps the default matchSize of 10.
  GameConfig c = defaults;
  if (!r.is_object()) return c;
  mergeText(r, "appName", c.appName);
  mergeText(r, "gameName", c.gameName);
  mergeInt(r, "teamSize", c.teamSize);
  mergeInt(r, "matchSize", c.matchSize);
  mergeInt(r, "maxPartySize", c.maxPartySize);
  mergeInt(r, "maxTeamSize", c.maxTeamSize);
  mergeList(r, "regions", c.regions, [](const Json& e) -> std::optional<Region> {
    auto id = json::text(e, "id");
    if (!id) return std::nullopt;
    // Only the id is required; the label falls back to the id in capitals and the name to the id
    // itself.
    return Region{*id, json::text(e, "label").value_or(toUpperAscii(*id)), json::text(e, "name").value_or(*id)};
  });
  mergeBool(r, "customLobbies", c.customLobbies);
  mergeList(r, "maps", c.maps, [](const Json& e) -> std::optional<GameMap> {
    auto id = json::text(e, "id");
    if (!id) return std::nullopt;
    return GameMap{*id, json::text(e, "name").value_or(*id)};
  });
  // The array test comes first so that a record without a ban order leaves veto unset, instead of
  // setting it to an empty list.
  if (json::field(r, "veto").is_array()) {
    std::vector<VetoStep> steps;
    mergeList(r, "veto", steps, [](const Json& e) -> std::optional<VetoStep> {
      auto team = json::integer(e, "team");
      auto bans = json::integer(e, "bans");
      if (!team || !bans) return std::nullopt;
      return VetoStep{int(*team), int(*bans)};
    });
    c.veto = steps;
  }
  auto readText = [](const Json& e) -> std::optional<std::string> {
    if (!e.is_string()) return std::nullopt;
    return e.get<std::string>();
  };
  mergeList(r, "sides", c.sides, readText);
  mergeList(r, "tiers", c.tiers, readText);
  mergeList(r, "tierFloors", c.tierFloors, [](const Json& e) -> std::optional<double> {
    if (!e.is_number()) return std::nullopt;
    return e.get<double>();
  });
  mergeInt(r, "defaultRating", c.defaultRating);
  mergeInt(r, "placementGames", c.placementGames);
  return c;
}

std::string tierColor(const std::optional<std::string>& tier) {
  if (!tier || tier->empty()) return "#4E5966";
  // Only the first letter counts, so "S+" and "S-" share a colour. F has no case of its own and
  // takes the default.
  switch ((*tier)[0]) {
    case 'S': return "#F2A93B";
    case 'G': return "#FF5C8A";
    case 'A': return "#C77DFF";
    case 'B': return "#2FC8BF";
    case 'C': return "#5DBE7B";
    case 'D': return "#9AA5B1";
    default: return "#7C8794";
  }
}

std::optional<size_t> tierIndex(const GameConfig& config, const std::string& tier) {
  auto it = std::find(config.tiers.begin(), config.tiers.end(), tier);
  if (it == config.tiers.end()) return std::nullopt;
  return size_t(it - config.tiers.begin());
}

bool tierAbove(const GameConfig& config, const std::string& a, const std::string& b) {
  auto ia = tierIndex(config, a), ib = tierIndex(config, b);
  // An unknown a is never above anything, not even another unknown tier. Two equal tiers give
  // false both ways.
  if (!ia) return false;
  return !ib || *ia > *ib;
}

bool CurrentConfig::applyServiceRecord(const Json& record) {
  // A null or empty record returns before the flag is set, so it doesn't use up the one
  // replacement.
  if (applied_ || !record.is_object() || record.empty()) return false;
  applied_ = true;
  current_ = mergeServiceConfig(defaults_, record);
  // Listeners may subscribe or unsubscribe while being called, which would upset a loop over the
  // member itself. The copy also keeps each one alive until the round ends, so one removed midway
  // is still called this time.
  auto listeners = listeners_;
  for (auto& l : listeners) (*l)();
  return true;
}

Unsubscribe CurrentConfig::onChange(mv::Function<void()> listener) {
  auto entry = std::make_shared<mv::Function<void()>>(std::move(listener));
  listeners_.push_back(entry);
  // The handle holds the entry weakly: once the entry is gone, lock() gives nothing and the object
  // isn't touched, so a second call does no harm. Entries are matched by pointer, so the same
  // function added twice is removed one at a time.
  return [this, weak = std::weak_ptr(entry)] {
    if (auto e = weak.lock()) std::erase(listeners_, e);
  };
}

}  // namespace mv
