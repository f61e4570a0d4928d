#pragma once
// The records of the players area and of the invite list: ladder pages, bans, a player's
// profile and the user's report on a player, online players. Building one never throws; a
// field of the wrong shape reads as absent and takes its default.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/json.h"

namespace mv {

struct LadderEntry : RosterPlayer {
  int64_t position = 0;
  std::optional<std::string> teamTag;
  int64_t wins = 0, losses = 0;
  bool operator==(const LadderEntry&) const = default;
};

struct LadderPage {
  std::vector<LadderEntry> rows;
  int64_t total = 0;
  std::optional<int64_t> myPosition;
  bool operator==(const LadderPage&) const = default;
};

// The answer of `ladder`; a missing or misshapen `rows` is an empty page.
LadderPage toLadderPage(const Json& answer);

struct BanEntry {
  std::string key;  // the service's id, else the entry's place in the list
  bool active = false;
  std::string name;  // in-game name, else Discord name; empty for a deleted account
  std::string reason;
  std::optional<int64_t> at;  // none when it cannot be read
  int64_t hours = 0;          // 0: none given
  std::optional<std::string> byName;
  bool operator==(const BanEntry&) const = default;
};

// The `bans` list of the answer of `bans`.
std::vector<BanEntry> toBanEntries(const Json& answer);

struct ProfileTeam {
  std::string id, tag, name, role;
  bool operator==(const ProfileTeam&) const = default;
};

// A player as the profile shows it: the caller's opening record, overlaid field by field with
// the service's `PlayerProfile` once it has arrived.
struct PlayerProfile {
  std::string id;
  std::optional<std::string> discordName, inGameName, avatarUrl, avatarColor, tier, peakTier;
  bool isGameMaster = false;
  std::optional<int64_t> position, placementsRemaining, gamesPlayed, wins, losses;
  // Only the service's record carries these.
  std::optional<int64_t> disputesInvolved, missedAccepts, longestWinStreak;
  std::optional<ProfileTeam> team;
  bool operator==(const PlayerProfile&) const = default;
};

// Every field that record names replaces base's, even with null or a value of the wrong shape
// (which empties it); the fields it does not name keep base's.
PlayerProfile toPlayerProfile(const Json& record, PlayerProfile base = {});

// The user's report on a player: none when the answer of `myReportOf` holds none.
std::optional<std::string> heldReportReason(const Json& answer);
// The stored report that `reportPlayer` answers; a body without one still holds the text sent.
std::string storedReportReason(const Json& answer, const std::string& sent);

// The id as `userId`, though the service names it `id` here.
struct OnlinePlayer : RosterPlayer {
  std::optional<std::string> unavailable;  // why the player cannot be invited now
  bool operator==(const OnlinePlayer&) const = default;
};

// The `players` list of the answer of `onlinePlayers`.
std::vector<OnlinePlayer> toOnlinePlayers(const Json& answer);

}  // namespace mv
