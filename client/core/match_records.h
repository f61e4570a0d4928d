#pragma once
// The match as the match room follows it: the service's match object beyond `MatchRecord`, the
// veto state, and the room's phase derived from them. Building one never throws; a field of the
// wrong shape reads as absent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/json.h"

namespace mv {

enum class Winner { None, Team1, Team2 };

// The answer of `getMatch`, as far as the room reads it.
struct RoomMatch {
  std::string state;
  std::optional<std::string> partyUpDeadline, lobbyHostId, lobbyCode, mapId, startingSide;
  Winner myReport = Winner::None;  // the winner the user's side reported
  Winner result = Winner::None;
  std::vector<RosterPlayer> team1, team2;  // to name the lobby host
  bool operator==(const RoomMatch&) const = default;
};

// None unless the answer is an object.
std::optional<RoomMatch> toRoomMatch(const Json& match);

// "TEAM1" or "TEAM2"; anything else is no winner.
Winner toWinner(const std::optional<std::string>& text);

struct VetoVote {
  std::string userId, value;
  bool operator==(const VetoVote&) const = default;
};

// A decided step of the veto.
struct VetoDecision {
  std::string action, value;
  bool operator==(const VetoDecision&) const = default;
};

struct VetoState {
  std::optional<int64_t> stepNo;  // none: no veto step is running
  int team = 0;        // the acting team, 1 or 2; 0 when not given
  std::string action;  // "BAN" or "SIDE"
  std::optional<int64_t> deadline;  // ms since the epoch; none: no countdown
  std::vector<std::string> choices;
  std::vector<VetoVote> votes;
  std::vector<VetoDecision> history;
  std::optional<std::string> mapId, startingSide;  // the outcome, as far as it is named
  bool running() const { return stepNo.has_value(); }
  bool sideStep() const { return action == "SIDE"; }
  // The starting side: the record's own field, else the decided side step of its history.
  std::optional<std::string> chosenSide() const;
  bool operator==(const VetoState&) const = default;
};

// None when the value is no object.
std::optional<VetoState> toVetoState(const Json& veto);

// Which face the match room shows.
enum class RoomPhase { Veto, Lobby, Party, Live, Reported, Completed, Dispute };
// "veto", "lobby", "party", "live", "reported", "completed" or "dispute".
const char* phaseName(RoomPhase phase);

// The phase a service state moves the room to; none: that state leaves the phase alone. A
// `getMatch` answer (answer given) also tells whether the lobby code is out and whether the
// user's side has reported; a pushed "match.state" (no answer) carries neither, and only its
// VETO, PARTY_UP, LIVE and DISPUTED move the room.
std::optional<RoomPhase> phaseOf(const std::string& state, const RoomMatch* answer);

}  // namespace mv
