#pragma once
// The player's form at a glance: the decided results of the history rows already loaded, oldest
// at the left, a win as a green bar up and a loss as a red bar down, with the current streak.
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "ui/node.h"

namespace mv::players {

struct Streak {
  bool wins = true;
  int length = 0;
};
// The run of equal results at the newest end of rows (newest first, as the service lists them);
// none when no row has a decided result.
std::optional<Streak> currentStreak(const std::vector<HistoryRow>& rows);
// "3 wins in a row", "1 loss".
std::string streakText(const Streak& streak);

// Nothing when no row has a decided result.
std::optional<ui::Node> recentForm(const std::vector<HistoryRow>& rows);

}  // namespace mv::players
