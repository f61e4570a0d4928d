#pragma once
// LineupDialog: the captain picks who plays an accepted scrim before its deadline. It floats
// above every screen until the lineup is confirmed or the root drops it.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/component.h"
#include "widgets/ticker.h"

namespace mv::teams {

struct LineupDialogProps {
  nlohmann::json lineup;  // PendingLineup
  std::function<void()> onDone;
  bool operator==(const LineupDialogProps& o) const { return lineup == o.lineup; }
};

class LineupDialog : public ui::Widget<LineupDialogProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void toggle(const std::string& userId, int teamSize);
  void confirm();

  std::vector<std::string> picks_;
  bool confirming_ = false;
  widgets::Ticker ticker_;
};

}  // namespace mv::teams
