#pragma once
// Both rosters of a finished match with the "VS" divider between them, as the console shows a
// disputed match: Team 1 and Team 2, captains marked, the signed-in user's card marked as theirs.
#include <string>

#include "core/records.h"
#include "platform/function.h"
#include "ui/node.h"

namespace mv::moderation {

ui::Node matchRosters(const MatchRecord& match, const std::string& meId, mv::Function<void(const RosterPlayer&)> openPlayer);

}  // namespace mv::moderation
