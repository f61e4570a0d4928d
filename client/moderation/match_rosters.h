#pragma once
// Both rosters of a finished match with the "VS" divider between them, as the console shows a
// disputed match: Team 1 and Team 2, captains marked, the signed-in user's card marked as theirs.
#include <functional>
#include <string>

#include "core/records.h"
#include "ui/node.h"

namespace mv::moderation {

ui::Node matchRosters(const MatchRecord& match, const std::string& meId, std::function<void(const RosterPlayer&)> openPlayer);

}  // namespace mv::moderation
