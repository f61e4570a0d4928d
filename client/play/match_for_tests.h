#pragma once
// A match record for the play screens' tests.
#include <string>

#include "core/palette.h"
#include "core/records.h"

namespace mv::play::testing {

// A match of ten: u1 (the user) and four more on team 1, five on team 2.
inline MatchRecord tenPlayerMatch(const std::string& id = "m1", const std::string& type = "PUG") {
  MatchRecord m;
  m.id = id;
  m.type = type;
  m.region = "eu";
  m.state = "ACCEPTING";
  for (int i = 1; i <= 10; ++i) {
    Json p{{"userId", "u" + std::to_string(i)}, {"id", "u" + std::to_string(i)},
           {"discordName", "player" + std::to_string(i)}, {"inGameName", "P" + std::to_string(i)},
           {"avatarColor", AvatarPalette[0]}, {"tier", "B"}, {"placementsRemaining", 0}};
    (i <= 5 ? m.team1 : m.team2).push_back(p);
  }
  m.captain1 = "u1";
  m.captain2 = "u6";
  return m;
}

}  // namespace mv::play::testing
