/*
 * Reads the answers behind the ladder, ban list, player profile, player reports and online list.
 * Most readers start from an empty record and fill it, with unreadable values becoming defaults.
 * The profile reader differs: it starts from a record the caller already has and changes just the
 * fields the new JSON names, so there a missing key and a null have different effects.
 */
#include "core/player_records.h"

#include "core/json_read.h"

namespace mv {

LadderPage toLadderPage(const Json& answer) {
  LadderPage page;
  page.rows = json::objectsOf(json::field(answer, "rows"), [](const Json& r) {
    LadderEntry e{toRosterPlayer(r)};
    e.position = json::integer(r, "position").value_or(0);
    e.teamTag = json::text(r, "teamTag");
    e.wins = json::integer(r, "wins").value_or(0);
    e.losses = json::integer(r, "losses").value_or(0);
    return e;
  });
  page.total = json::integer(answer, "total").value_or(0);
  page.myPosition = json::integer(answer, "myPosition");
  return page;
}

std::vector<BanEntry> toBanEntries(const Json& answer) {
  std::vector<BanEntry> out;
  const Json& list = json::field(answer, "bans");
  if (!list.is_array()) return out;
  // Walks by index and skips nothing, so the position used in a key is the entry's place in the
  // answer even after a junk entry.
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    BanEntry b;
    // The service's id when it has one; the position keeps entries without one apart.
    const Json& id = json::field(e, "id");
    // A string id is used as it is and a numeric 7 becomes "7". Without either, the third entry
    // gets "#2"; the mark sets a position apart from a numeric id.
    b.key = id.is_string() ? id.get<std::string>() : id.is_number() ? id.dump() : "#" + std::to_string(i);
    b.active = json::boolean(e, "active").value_or(false);
    b.name = json::nonEmptyText(e, "inGameName").value_or(json::nonEmptyText(e, "discordName").value_or(""));
    b.reason = json::nonEmptyText(e, "reason").value_or("");
    if (auto at = json::text(e, "at")) b.at = parseDateTime(*at);
    b.hours = json::integer(e, "hours").value_or(0);
    b.byName = json::text(e, "byName");
    out.push_back(std::move(b));
  }
  return out;
}

namespace {

// Assigns whenever the key is present, even if read comes back empty, which is how a null clears a
// field. With the key absent, or a record that is no object, the field is left untouched.
template <class T, class Read>
void overlay(const Json& record, const char* key, T& field, Read read) {
  if (record.is_object() && record.contains(key)) field = read(record, key);
}

}  // namespace

PlayerProfile toPlayerProfile(const Json& record, PlayerProfile base) {
  PlayerProfile& p = base;
  overlay(record, "id", p.id, [](const Json& j, const char* k) { return json::text(j, k).value_or(""); });
  // The first pair fixes the element type for the braced ones after it, so all fields in one list
  // must share a type. That is why the texts and the integers have separate loops.
  for (auto [key, field] : {std::pair{"discordName", &p.discordName}, {"inGameName", &p.inGameName},
                            {"avatarUrl", &p.avatarUrl}, {"avatarColor", &p.avatarColor}, {"tier", &p.tier},
                            {"peakTier", &p.peakTier}})
    overlay(record, key, *field, json::text);
  overlay(record, "isGameMaster", p.isGameMaster,
          [](const Json& j, const char* k) { return json::boolean(j, k).value_or(false); });
  for (auto [key, field] :
       {std::pair{"position", &p.position}, {"placementsRemaining", &p.placementsRemaining},
        {"gamesPlayed", &p.gamesPlayed}, {"wins", &p.wins}, {"losses", &p.losses},
        {"disputesInvolved", &p.disputesInvolved}, {"missedAccepts", &p.missedAccepts},
        {"longestWinStreak", &p.longestWinStreak}})
    overlay(record, key, *field, json::integer);
  // A team is replaced whole, never merged: one sent without a tag ends up with an empty tag, not
  // the tag in base. The return type is spelled out because the two returns differ in type.
  overlay(record, "team", p.team, [](const Json& j, const char* k) -> std::optional<ProfileTeam> {
    const Json& t = json::field(j, k);
    if (!t.is_object()) return std::nullopt;
    return ProfileTeam{json::text(t, "id").value_or(""), json::text(t, "tag").value_or(""),
                       json::text(t, "name").value_or(""), json::text(t, "role").value_or("")};
  });
  return p;
}

// Keeps "no report" apart from "a report whose reason cannot be read": the first is none, the
// second an empty string.
std::optional<std::string> heldReportReason(const Json& answer) {
  const Json& r = json::field(answer, "report");
  if (!r.is_object()) return std::nullopt;
  return json::text(r, "reason").value_or("");
}

// The sent text is used only when the body is no object; an object without a readable reason gives
// "".
std::string storedReportReason(const Json& answer, const std::string& sent) {
  return answer.is_object() ? json::text(answer, "reason").value_or("") : sent;
}

std::vector<OnlinePlayer> toOnlinePlayers(const Json& answer) {
  return json::objectsOf(json::field(answer, "players"), [](const Json& j) {
    OnlinePlayer p{toRosterPlayer(j)};
    // Runs only if the shared player reader found no userId, so an entry that carries both names
    // keeps its userId.
    if (p.userId.empty()) p.userId = json::text(j, "id").value_or("");
    p.unavailable = json::text(j, "unavailable");
    return p;
  });
}

}  // namespace mv
