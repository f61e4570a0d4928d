#pragma once
// One finished or disputed match from a history: kind, region, age and short id, the outcome
// for the history's owner, and both rosters. A click on a player closes it and opens the
// profile.
#include "core/records.h"
#include "ui/component.h"

namespace mv::play {

struct MatchSummaryProps {
  HistoryRow row;
  MatchRecord match;
  bool operator==(const MatchSummaryProps&) const = default;
};

class MatchSummary : public ui::Widget<MatchSummaryProps> {
 public:
  ui::Node render() override;
};

}  // namespace mv::play
