/*
 * Turns the service's JSON for a match and its veto into plain records, and works out from a state
 * name which phase the match room is in. The readers go field by field, so one bad value costs
 * only that field, while a value that is no object gives no record at all. phaseOf takes the state
 * name on its own and consults a RoomMatch, when there is one, for the lobby code and the user's
 * own report.
 */
#include "core/match_records.h"

#include "core/json_read.h"

namespace mv {

namespace {

std::vector<RosterPlayer> playersOf(const Json& match, const char* key) {
  return json::objectsOf(json::field(match, key), toMatchPlayer);
}

}  // namespace

// An empty optional compares unequal to both names, so missing text falls through to None. The
// match is exact: "team1" is None too.
Winner toWinner(const std::optional<std::string>& text) {
  if (text == "TEAM1") return Winner::Team1;
  if (text == "TEAM2") return Winner::Team2;
  return Winner::None;
}

std::optional<RoomMatch> toRoomMatch(const Json& match) {
  if (!match.is_object()) return std::nullopt;
  RoomMatch m;
  m.state = json::text(match, "state").value_or("");
  m.partyUpDeadline = json::text(match, "partyUpDeadline");
  m.lobbyHostId = json::text(match, "lobbyHostId");
  m.lobbyCode = json::text(match, "lobbyCode");
  m.mapId = json::text(match, "mapId");
  m.startingSide = json::text(match, "startingSide");
  m.myReport = toWinner(json::text(match, "myReport"));
  m.result = toWinner(json::text(match, "result"));
  m.team1 = playersOf(match, "team1");
  m.team2 = playersOf(match, "team2");
  return m;
}

// The loop runs on after a hit, so the last SIDE entry with a value wins: the values "A", "" and
// "B" in that order give "B".
std::optional<std::string> VetoState::chosenSide() const {
  if (startingSide) return startingSide;
  std::optional<std::string> side;
  for (const VetoDecision& h : history)
    if (h.action == "SIDE" && !h.value.empty()) side = h.value;
  return side;
}

std::optional<VetoState> toVetoState(const Json& veto) {
  if (!veto.is_object()) return std::nullopt;
  VetoState v;
  v.stepNo = json::integer(veto, "stepNo");
  auto team = json::integer(veto, "team");
  // An empty optional equals no number, so the dereference is reached only for 1 or 2; a team of 3
  // or a missing one becomes 0.
  v.team = team == 1 || team == 2 ? int(*team) : 0;
  v.action = json::text(veto, "action").value_or("");
  if (auto d = json::text(veto, "deadline")) v.deadline = parseDateTime(*d);
  v.mapId = json::text(veto, "mapId");
  v.startingSide = json::text(veto, "startingSide");
  const Json& choices = json::field(veto, "choices");
  if (choices.is_array())
    for (const Json& c : choices)
      if (c.is_string()) v.choices.push_back(c.get<std::string>());
  v.votes = json::objectsOf(json::field(veto, "votes"), [](const Json& e) {
    return VetoVote{json::text(e, "userId").value_or(""), json::text(e, "value").value_or("")};
  });
  // Order matters here: chosenSide lets a later entry override an earlier one.
  v.history = json::objectsOf(json::field(veto, "history"), [](const Json& h) {
    return VetoDecision{json::text(h, "action").value_or(""), json::text(h, "value").value_or("")};
  });
  return v;
}

const char* phaseName(RoomPhase phase) {
  switch (phase) {
    case RoomPhase::Veto: return "veto";
    case RoomPhase::Lobby: return "lobby";
    case RoomPhase::Party: return "party";
    case RoomPhase::Live: return "live";
    case RoomPhase::Reported: return "reported";
    case RoomPhase::Completed: return "completed";
    case RoomPhase::Dispute: return "dispute";
  }
  return "lobby";
}

std::optional<RoomPhase> phaseOf(const std::string& state, const RoomMatch* answer) {
  if (state == "VETO") return RoomPhase::Veto;
  // The pointer is tested before the code is read. No answer, no code and an empty code all give
  // Lobby; "XYZ" gives Party.
  if (state == "PARTY_UP")
    return answer && answer->lobbyCode && !answer->lobbyCode->empty() ? RoomPhase::Party : RoomPhase::Lobby;
  if (state == "LIVE") return RoomPhase::Live;
  if (state == "DISPUTED") return RoomPhase::Dispute;
  // The checks below read through answer, so this exit has to stay ahead of them.
  if (!answer) return std::nullopt;
  // Only the other side has reported: the user still has to, so the report buttons show.
  if (state == "REPORTED") return answer->myReport != Winner::None ? RoomPhase::Reported : RoomPhase::Live;
  if (state == "COMPLETED") return RoomPhase::Completed;
  return std::nullopt;
}

}  // namespace mv
