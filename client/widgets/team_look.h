#pragma once
// The small pieces of a team's look that the teams tab, the scrim board and the team details
// dialog share: the tag box, the region label, a member's avatar look and name block.
#include <cstdint>
#include <string>

#include "core/records.h"
#include "ui/node.h"
#include "widgets/widgets.h"

namespace mv::widgets {

// A square box with a team's tag in it.
ui::Node tagBox(const std::string& tag, double size);
// The region id in upper case.
std::string regionLabel(const std::string& regionId);
// A team's region and how many players it has: "EU · 4 players".
std::string regionAndPlayers(const std::string& regionId, int64_t players);
// The name and avatar look of a member, applicant or roster entry.
PlayerLook memberLook(const RosterPlayer& member);
// The name with the Discord name under it, when there is a second name.
ui::Node nameBlock(const RosterPlayer& member, std::string suffix = {});

}  // namespace mv::widgets
