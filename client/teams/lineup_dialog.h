#pragma once
// LineupDialog: the captain picks who plays an accepted scrim before its deadline. It floats
// above every screen until the lineup is confirmed or the root drops it.
#include <string>
#include <vector>

#include "core/team_records.h"
#include "platform/function.h"
#include "session/action.h"
#include "ui/component.h"
#include "widgets/ticker.h"

namespace mv::teams {

struct LineupDialogProps {
  PendingLineup lineup;
  mv::Function<void()> onDone;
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
  void notify(std::string text);

  std::vector<std::string> picks_;
  session::Action confirming_{[this] { update(); }, [this](std::string text) { notify(std::move(text)); }};
  widgets::Ticker ticker_;
};

}  // namespace mv::teams
