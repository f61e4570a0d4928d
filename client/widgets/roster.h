#pragma once
// One side of a match as cards: the captain marked, the user's own card marked, and in the
// lobby phase a button on the user's captain's card that copies the captain's in-game name.
// The match room, the match summary and the moderation console draw their rosters with it.
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/function.h"
#include "ui/node.h"

namespace mv::widgets {

struct RosterView {
  const std::vector<RosterPlayer>& team;
  std::string captainId;
  std::string userId;
  int side = 1;
  std::string label;
  std::string phase;
  std::optional<std::string> averageTier;
  mv::Function<void(const RosterPlayer& player)> open;
  // Copies a text (the captain's name), when the roster offers it.
  mv::Function<void(const std::string& text)> copy;
};

ui::Node roster(const RosterView& view);
// The line between the two rosters.
ui::Node versusDivider();
bool inTeam(const std::vector<RosterPlayer>& team, const std::string& userId);

}  // namespace mv::widgets
