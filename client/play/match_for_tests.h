#pragma once
// A match record for the play screens' tests.
#include <string>

#include "core/records.h"

namespace mv::play::testing {

// Player i of the ten (u1 to u10) as the service sends a roster member.
inline Json tenPlayerMember(int i) {
  const std::string n = std::to_string(i);
  return Json{{"id", "u" + n}, {"discordName", "player" + n}, {"inGameName", "P" + n}, {"tier", "B"},
              {"placementsRemaining", 0}};
}

// One side of the ten as the service sends it: u1 to u5, or u6 to u10.
inline Json tenPlayerSide(int side) {
  Json team = Json::array();
  for (int i = side == 1 ? 1 : 6, last = i + 4; i <= last; ++i) team.push_back(tenPlayerMember(i));
  return team;
}

// A match of ten: u1 (the user) and four more on team 1, five on team 2.
inline MatchRecord tenPlayerMatch(const std::string& id = "m1", const std::string& type = "PUG") {
  MatchRecord m;
  m.id = id;
  m.type = type;
  m.region = "eu";
  m.state = "ACCEPTING";
  for (int side : {1, 2})
    for (const Json& p : tenPlayerSide(side)) (side == 1 ? m.team1 : m.team2).push_back(toMatchPlayer(p));
  m.captain1 = "u1";
  m.captain2 = "u6";
  return m;
}

}  // namespace mv::play::testing
