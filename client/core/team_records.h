#pragma once
// The records of teams and scrims, built once from the service's answers. Like every record,
// building one never throws: a field of the wrong shape reads as absent and takes its default.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/json.h"

namespace mv {

struct TeamMember : RosterPlayer {
  bool isStarter = false;
  std::string role = "member";
  bool operator==(const TeamMember&) const = default;
};

struct TeamApplication : RosterPlayer {
  std::string id;
  std::optional<std::string> note;
  bool operator==(const TeamApplication&) const = default;
};

struct Team {
  std::string id, tag, name, region;
  std::vector<TeamMember> members;
  std::optional<std::string> note;  // none also for an empty note
  bool applicationsOpen = false;
  size_t starters() const;
  bool operator==(const Team&) const = default;
};

// None unless the answer is an object.
std::optional<Team> toTeam(const Json& team);

struct MyTeamState {
  std::optional<Team> team;
  std::string role;  // "captain", "officer", "member"; empty without a team
  std::vector<TeamApplication> applications;
  std::optional<std::string> myApplicationTeamId;  // the team of the user's own pending application
  bool captain() const { return role == "captain"; }
  bool manager() const { return role == "captain" || role == "officer"; }
  bool operator==(const MyTeamState&) const = default;
};

MyTeamState toMyTeamState(const Json& answer);

struct TeamListing {
  std::string id, tag, name, region;
  int64_t memberCount = 0;
  std::optional<std::string> tier;
  bool applicationsOpen = false;
  bool operator==(const TeamListing&) const = default;
};

// The `teams` list of an answer (entries that are no object are left out).
std::vector<TeamListing> toTeamListings(const Json& answer);

struct ScrimListing {
  std::string id, tag, name, region;
  std::optional<std::string> mapId, postedAt, note, tier;
  bool requested = false;
  bool operator==(const ScrimListing&) const = default;
};

struct ScrimRequest {
  std::string id, tag, name;
  std::optional<std::string> tier;
  bool operator==(const ScrimRequest&) const = default;
};

struct ScrimBoardState {
  std::vector<ScrimListing> listings;
  std::optional<ScrimListing> myListing;  // region, mapId and note
  std::vector<ScrimRequest> incoming;
  bool operator==(const ScrimBoardState&) const = default;
};

ScrimBoardState toScrimBoardState(const Json& answer);

struct LineupPlayer : RosterPlayer {
  bool isStarter = false;
  bool operator==(const LineupPlayer&) const = default;
};

// A scrim lineup the user's captain must confirm before its deadline.
struct PendingLineup {
  std::string requestId, opponentTag;
  std::vector<LineupPlayer> roster;
  std::optional<int64_t> confirmDeadline;  // ms since the epoch; none when unreadable
  bool operator==(const PendingLineup&) const = default;
};

// The `pendingLineup` of a scrims answer; none unless it is an object.
std::optional<PendingLineup> toPendingLineup(const Json& board);

}  // namespace mv
