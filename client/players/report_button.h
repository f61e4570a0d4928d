#pragma once
// Another player's "Report" button and the dialog behind it: send a report to the Game Masters,
// change it, or withdraw it. Nothing shows until the service has said whether one is held.
#include <optional>
#include <string>

#include "session/action.h"
#include "ui/component.h"

namespace mv::players {

struct ReportButtonProps {
  std::string playerId;
  bool operator==(const ReportButtonProps&) const = default;
};

class ReportButton : public ui::Widget<ReportButtonProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;
  void onProps(const ReportButtonProps& previous) override;

 private:
  void load();
  void send();
  void withdraw();
  void change(std::optional<std::string> reason);
  void close();
  ui::Node dialog();

  bool known_ = false;
  session::Action newAction();

  std::optional<std::string> report_;  // the reason of the user's report on this player
  bool open_ = false;
  std::string draft_;
  ui::Scope subject_{*this};  // calls about the current player
  session::Action action_ = newAction();  // a send or a withdrawal
};

}  // namespace mv::players
