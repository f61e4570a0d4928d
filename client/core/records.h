#pragma once
// The client's records of players, parties, matches and history, built from the service's
// JSON, and the rules every screen applies to players: shown name, second line, avatar colour
// and image size, win rate. Building a record never throws: a field of the wrong shape reads
// as absent.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/build_settings.h"
#include "platform/json.h"

namespace mv {

inline constexpr std::array<const char*, 10> AvatarPalette = {
    "#4C6EF5", "#B23A48", "#2A9D8F", "#8E44AD", "#D97706", "#0EA5E9", "#DC2626", "#65A30D", "#7C3AED", "#DB2777"};

// h = h * 31 + c over the UTF-16 code units, wrapped to 32 bits.
int32_t nameHash(std::string_view text);
std::string avatarColorOf(std::string_view userId);

std::optional<std::string> displayName(const std::optional<std::string>& inGameName,
                                       const std::optional<std::string>& discordName);
std::optional<std::string> secondaryName(const std::optional<std::string>& inGameName,
                                         const std::optional<std::string>& discordName);
// On any record with inGameName and discordName, or on the service's JSON of a player.
template <class P>
  requires requires(const P& p) { p.inGameName; p.discordName; }
std::optional<std::string> displayName(const P& p) {
  return displayName(std::optional<std::string>(p.inGameName), std::optional<std::string>(p.discordName));
}
template <class P>
  requires requires(const P& p) { p.inGameName; p.discordName; }
std::optional<std::string> secondaryName(const P& p) {
  return secondaryName(std::optional<std::string>(p.inGameName), std::optional<std::string>(p.discordName));
}
std::optional<std::string> displayName(const Json& player);
std::optional<std::string> secondaryName(const Json& player);

// A CDN avatar asks for the power of two that covers twice the displayed size (16 to 256);
// any other URL is left alone.
std::string avatarImageUrl(const std::string& url, double displayedSize, const std::string& cdnBase = avatarCdnUrl());

// "—" with no games, else the share of wins in whole percent, halves up.
std::string winRate(std::optional<int64_t> wins, std::optional<int64_t> losses);

// Milliseconds since the epoch of ISO 8601 date-time text; none when it cannot be read.
std::optional<int64_t> parseDateTime(std::string_view text);

struct SelfPlayer {
  std::string id;
  std::string discordName;
  std::optional<std::string> avatarUrl;
  std::optional<std::string> inGameName;  // none: never set
  std::string avatarColor;
  std::optional<std::string> tier;
  bool isGameMaster = false;
  std::string role = "player";
  std::optional<int64_t> placementsRemaining;
  int64_t cooldownUntil = 0;  // ms since the epoch; 0: no cooldown
  std::optional<int64_t> gamesPlayed, wins, losses;
  int64_t disputes = 0;
  bool live = true;
  bool operator==(const SelfPlayer&) const = default;
};

// From the answer of me, at nowMs (the clock read once by the caller).
SelfPlayer toSelfPlayer(const Json& me, int64_t nowMs);

struct PartyMember {
  std::string id;
  std::string discordName;
  std::optional<std::string> avatarUrl;
  std::optional<std::string> inGameName;
  std::string avatarColor;
  bool isGameMaster = false;
  bool isLeader = false;
  std::optional<std::string> tier;
  int64_t placementsRemaining = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  bool operator==(const PartyMember&) const = default;
};

PartyMember toPartyMember(const Json& member, bool fallBackToDiscordName);

// Where a party object came from; it decides the fallback of a missing in-game name.
enum class PartySource { SessionLoad, PartyUpdated, GetParty };

struct Party {
  std::optional<std::string> partyId;
  std::vector<PartyMember> members;
  bool operator==(const Party&) const = default;
};

// A missing party object, id or member list gives no id and no members.
Party toParty(const Json& party, PartySource source);

// The player fields that team rosters, applications and moderation lists carry (id as `userId`).
struct RosterPlayer {
  std::string userId;
  std::string discordName;
  std::optional<std::string> inGameName, avatarUrl, tier;
  bool isGameMaster = false;
  std::optional<int64_t> placementsRemaining;
  bool operator==(const RosterPlayer&) const = default;
};

RosterPlayer toRosterPlayer(const Json& player);
// A member of a match's roster: the same fields, its id sent as `id` (a `userId` is read where
// `id` is missing).
RosterPlayer toMatchPlayer(const Json& player);

struct MatchRecord {
  std::string id, type, region, state, captain1, captain2;
  std::optional<std::string> team1Tier, team2Tier;
  // The players of each side in the service's order; their colour follows from the id.
  std::vector<RosterPlayer> team1, team2;
  std::optional<std::string> acceptDeadline, partyUpDeadline;
  bool operator==(const MatchRecord&) const = default;
};

// None when the match is absent or a roster is missing or empty.
std::optional<MatchRecord> toMatchRecord(const Json& match);

// The player as the root's "open a profile" action takes it: the id as `id` (and as `userId`),
// with its colour.
Json profileJson(const RosterPlayer& player);

struct HistoryRow {
  std::string id;
  std::optional<int64_t> ts;  // none when neither date could be read
  std::string region, type;
  std::string result;  // "win", "loss" or "—"
  std::string state;   // "in dispute" or "completed"
  bool openable = true;
  bool operator==(const HistoryRow&) const = default;
};

std::vector<HistoryRow> toHistoryRows(const Json& list);

}  // namespace mv
