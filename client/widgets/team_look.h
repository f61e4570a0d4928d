#pragma once
// The small pieces of a team's look that the teams tab, the scrim board and the team details
// dialog share: the tag box, the region label, a member's avatar look and name block.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/node.h"
#include "widgets/widgets.h"

namespace mv::widgets {

// A square box with a team's tag in it.
ui::Node tagBox(const std::string& tag, double size);
// The region id in upper case.
std::string regionLabel(const std::string& regionId);
// A team's region and how many players it has: "EU · 4 players".
std::string regionAndPlayers(const nlohmann::json& team, int64_t players);
// The name and avatar look of a member, applicant or roster entry (its userId is its id).
PlayerLook memberLook(const nlohmann::json& member);
// The name with the Discord name under it, when there is a second name.
ui::Node nameBlock(const nlohmann::json& member, std::string suffix = {});

}  // namespace mv::widgets
