/*
 * Turns the service's JSON answers into plain value records and derives from them what screens
 * show about a player. The readers pull fields through the json:: helpers, which hand back
 * optionals, so a reader chooses per field between keeping none and putting in a default. Avatar
 * colours are computed from the id, so the id is read first. History dates pass through
 * parseDateTime, while match deadlines stay as text. No state is kept between calls, and the clock
 * comes in as an argument.
 */
#include "core/records.h"

#include <cmath>

#include "core/json_read.h"
#include "core/strings.h"

namespace mv {

// The arithmetic stays unsigned because signed overflow is undefined; the last cast keeps the bit
// pattern, so large values come out negative. "abc" runs 97, 3105, 96354.
int32_t nameHash(std::string_view text) {
  uint32_t h = 0;
  for (char16_t c : toUtf16(text)) h = h * 31u + uint32_t(c);
  return int32_t(h);
}

std::string avatarColorOf(std::string_view userId) {
  // Widened to 64 bits before the sign is dropped, as -2147483648 has no positive int32_t
  // counterpart. It becomes 2147483648, and the remainder 8 picks the ninth colour.
  int64_t h = nameHash(userId);
  return AvatarPalette[size_t((h < 0 ? -h : h) % 10)];
}

std::optional<std::string> displayName(const std::optional<std::string>& inGameName,
                                       const std::optional<std::string>& discordName) {
  if (inGameName)
    if (auto trimmed = trim(*inGameName); !trimmed.empty()) return trimmed;
  if (discordName && !discordName->empty()) return discordName;
  return std::nullopt;
}

std::optional<std::string> secondaryName(const std::optional<std::string>& inGameName,
                                         const std::optional<std::string>& discordName) {
  if (!discordName || discordName->empty()) return std::nullopt;
  // Compares with what is really shown, so an in-game name "ace#1 " that trims to the Discord name
  // gives no repeated second line.
  if (displayName(inGameName, discordName) == discordName) return std::nullopt;
  return discordName;
}

std::optional<std::string> displayName(const Json& player) {
  return displayName(json::text(player, "inGameName"), json::text(player, "discordName"));
}

std::optional<std::string> secondaryName(const Json& player) {
  return secondaryName(json::text(player, "inGameName"), json::text(player, "discordName"));
}

std::string avatarImageUrl(const std::string& url, double displayedSize, const std::string& cdnBase) {
  // The CDN base has to be a prefix of the URL, not just occur in it. An empty base would match
  // every URL, hence the check for it.
  if (url.empty() || cdnBase.empty() || url.compare(0, cdnBase.size(), cdnBase) != 0) return url;
  // A NaN or infinite size counts as 0 and ends up asking for 16, where infinity would otherwise
  // ask for 256. A size of 34 wants 68 and so asks for 128.
  const double wanted = std::max(1.0, 2 * (std::isfinite(displayedSize) ? displayedSize : 0));
  int n = 1;
  while (n < wanted && n < 256) n *= 2;
  n = std::clamp(n, 16, 256);
  return url + (url.find('?') != std::string::npos ? "&" : "?") + "size=" + std::to_string(n);
}

std::string winRate(std::optional<int64_t> wins, std::optional<int64_t> losses) {
  const int64_t w = wins.value_or(0), total = w + losses.value_or(0);
  if (total == 0) return "—";
  // 100 * w / total, halves up, in integers so that 12.5 is exactly 13.
  int64_t n = 200 * w + total, d = 2 * total;
  if (d < 0) n = -n, d = -d;
  int64_t q = n / d;
  // Integer division cuts towards zero, so a negative inexact quotient is lowered by one to make
  // it a floor: -198 / 4 gives -49 and becomes -50.
  if (n % d != 0 && n < 0) --q;
  return std::to_string(q) + "%";
}

namespace {

// Reads exactly count decimal digits, with no sign or blank accepted. On failure out may be
// untouched or hold a part of the number, so callers use it after a true result.
bool digitsAt(std::string_view s, size_t at, size_t count, int& out) {
  if (at + count > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Days since 1970-01-01 of a civil date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so the leap day falls at the end of a year and the month lengths
  // follow one formula. January 1970 belongs to year 1969 here.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the first two terms are 4 * 146097 + 135080 = 719468, which the last term
  // brings to 0.
  return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

std::optional<int64_t> parseDateTime(std::string_view s) {
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!digitsAt(s, 0, 4, year) || s.size() < 10 || s[4] != '-' || !digitsAt(s, 5, 2, month) || s[7] != '-' ||
      !digitsAt(s, 8, 2, day))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  size_t i = 10;
  int64_t millis = 0, offsetMinutes = 0;
  // A bare date skips this block and means midnight UTC; a time without a zone is read as UTC too,
  // as the offset stays 0.
  if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
    if (!digitsAt(s, i + 1, 2, hour) || i + 3 >= s.size() || s[i + 3] != ':' || !digitsAt(s, i + 4, 2, minute))
      return std::nullopt;
    i += 6;
    if (i < s.size() && s[i] == ':') {
      if (!digitsAt(s, i + 1, 2, second)) return std::nullopt;
      i += 3;
      if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        size_t start = ++i;
        // The first digit is worth 100 ms, the next 10, then 1. After that scale is 0 and further
        // digits add nothing, so .5 gives 500 and .2509 gives 250.
        int scale = 100;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
          millis += (s[i] - '0') * scale;
          scale /= 10;
          ++i;
        }
        if (i == start) return std::nullopt;
      }
    }
    // Hour 24 and second 60 pass and carry over in the final sum, so 24:00 is midnight of the
    // following day.
    if (hour > 24 || minute > 59 || second > 60) return std::nullopt;
    if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
      ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      int oh, om = 0;
      const int sign = s[i] == '-' ? -1 : 1;
      if (!digitsAt(s, i + 1, 2, oh)) return std::nullopt;
      i += 3;
      if (i < s.size() && s[i] == ':') ++i;
      if (i < s.size() && !digitsAt(s, i, 2, om)) return std::nullopt;
      if (i < s.size()) i += 2;
      offsetMinutes = sign * (oh * 60 + om);
    }
  }
  if (i != s.size()) return std::nullopt;
  const int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
  // Local time is UTC plus the offset, so the offset is taken off: 01:00+01:00 on the first day of
  // 1970 gives 0.
  return ((days * 24 + hour) * 60 + minute - offsetMinutes) * 60000 + int64_t(second) * 1000 + millis;
}

SelfPlayer toSelfPlayer(const Json& me, int64_t nowMs) {
  SelfPlayer p;
  p.id = json::text(me, "userId").value_or("");
  p.discordName = json::text(me, "discordName").value_or("");
  p.avatarUrl = json::text(me, "avatarUrl");
  p.inGameName = json::text(me, "inGameName");
  p.avatarColor = avatarColorOf(p.id);
  p.tier = json::text(me, "tier");
  p.isGameMaster = json::boolean(me, "isGameMaster").value_or(false);
  if (auto role = json::text(me, "role"); role && (*role == "admin" || *role == "game_master")) p.role = *role;
  p.placementsRemaining = json::integer(me, "placementsRemaining");
  // The cooldown is stored as a point in time, not a duration: 90 seconds give nowMs + 90000.
  // Absent or 0 leaves 0, the mark for no cooldown.
  if (auto seconds = json::number(me, "queueCooldownSeconds"); seconds && *seconds != 0)
    p.cooldownUntil = nowMs + int64_t(std::llround(*seconds * 1000));
  p.gamesPlayed = json::integer(me, "gamesPlayed");
  p.wins = json::integer(me, "wins");
  p.losses = json::integer(me, "losses");
  return p;
}

PartyMember toPartyMember(const Json& member, bool fallBackToDiscordName) {
  PartyMember m;
  m.id = json::text(member, "userId").value_or("");
  m.discordName = json::text(member, "discordName").value_or("");
  m.avatarUrl = json::text(member, "avatarUrl");
  m.inGameName = json::text(member, "inGameName");
  // The fallback replaces an absent name, not an empty one.
  if (!m.inGameName && fallBackToDiscordName) m.inGameName = json::text(member, "discordName");
  m.avatarColor = avatarColorOf(m.id);
  m.isGameMaster = json::boolean(member, "isGameMaster").value_or(false);
  m.isLeader = json::boolean(member, "isLeader").value_or(false);
  m.tier = json::text(member, "tier");
  m.placementsRemaining = json::integer(member, "placementsRemaining").value_or(0);
  return m;
}

Party toParty(const Json& party, PartySource source) {
  auto id = json::text(party, "partyId");
  const Json& members = json::field(party, "members");
  // An empty list still counts as a list and keeps the party id.
  if (!id || !members.is_array()) return {};
  Party out;
  out.partyId = id;
  const bool fallback = source != PartySource::GetParty;
  for (auto& m : members)
    if (m.is_object()) out.members.push_back(toPartyMember(m, fallback));
  return out;
}

namespace {

// The players of one side; none when the list is missing or holds no player.
std::optional<std::vector<RosterPlayer>> roster(const Json& match, const char* key) {
  auto out = json::objectsOf(json::field(match, key), toMatchPlayer);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<MatchRecord> toMatchRecord(const Json& match) {
  auto team1 = roster(match, "team1"), team2 = roster(match, "team2");
  if (!team1 || !team2) return std::nullopt;
  MatchRecord r;
  r.id = json::text(match, "id").value_or("");
  r.type = json::text(match, "type").value_or("");
  r.region = json::text(match, "region").value_or("");
  r.state = json::text(match, "state").value_or("");
  r.captain1 = json::text(match, "captain1").value_or("");
  r.captain2 = json::text(match, "captain2").value_or("");
  r.team1Tier = json::text(match, "team1Tier");
  r.team2Tier = json::text(match, "team2Tier");
  r.team1 = std::move(*team1);
  r.team2 = std::move(*team2);
  r.acceptDeadline = json::text(match, "acceptDeadline");
  r.partyUpDeadline = json::text(match, "partyUpDeadline");
  return r;
}

RosterPlayer toRosterPlayer(const Json& p) {
  RosterPlayer r;
  r.userId = json::text(p, "userId").value_or("");
  r.discordName = json::text(p, "discordName").value_or("");
  r.inGameName = json::text(p, "inGameName");
  r.avatarUrl = json::text(p, "avatarUrl");
  r.tier = json::text(p, "tier");
  r.isGameMaster = json::boolean(p, "isGameMaster").value_or(false);
  r.placementsRemaining = json::integer(p, "placementsRemaining");
  return r;
}

RosterPlayer toMatchPlayer(const Json& p) {
  RosterPlayer r = toRosterPlayer(p);
  // toRosterPlayer has already read userId; id wins when both are sent.
  if (auto id = json::text(p, "id")) r.userId = std::move(*id);
  return r;
}

Json profileJson(const RosterPlayer& p) {
  auto orNull = [](const auto& v) { return v ? Json(*v) : Json(); };
  return Json{{"id", p.userId},
              {"userId", p.userId},
              {"discordName", p.discordName},
              {"avatarUrl", orNull(p.avatarUrl)},
              {"inGameName", orNull(p.inGameName)},
              {"tier", orNull(p.tier)},
              {"placementsRemaining", orNull(p.placementsRemaining)},
              {"isGameMaster", p.isGameMaster},
              {"avatarColor", avatarColorOf(p.userId)}};
}

std::vector<HistoryRow> toHistoryRows(const Json& list) {
  std::vector<HistoryRow> rows;
  if (!list.is_array()) return rows;
  for (auto& e : list) {
    HistoryRow row;
    row.id = json::text(e, "matchId").value_or("");
    auto resolved = json::text(e, "resolvedAt");
    row.ts = resolved ? parseDateTime(*resolved) : std::nullopt;
    // createdAt steps in both when resolvedAt is missing and when its text cannot be parsed.
    if (!row.ts)
      if (auto created = json::text(e, "createdAt")) row.ts = parseDateTime(*created);
    row.region = json::text(e, "region").value_or("");
    row.type = json::text(e, "type").value_or("");
    auto result = json::text(e, "result");
    if (!result) {
      row.result = "—";
    } else {
      // True on both sides or false on both sides is a win: TEAM2 with team 2 compares false ==
      // false. TEAM1 with team 2 gives a loss.
      row.result = (*result == "TEAM1") == (json::integer(e, "team") == 1) ? "win" : "loss";
    }
    row.state = json::text(e, "state") == "DISPUTED" ? "in dispute" : "completed";
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace mv
