#pragma once
// The signed-in Game Master the console's tests act as.
#include <string>

#include "core/records.h"

namespace mv::moderation::testing {

inline SelfPlayer gameMaster(std::string id = "gm1", std::string role = "game_master") {
  SelfPlayer me;
  me.id = std::move(id);
  me.discordName = "gm.mira";
  me.inGameName = "Mira";
  me.isGameMaster = true;
  me.role = std::move(role);
  return me;
}

}  // namespace mv::moderation::testing
