#pragma once
// Player reports, grouped by the reported player: open ones are reviewed (actioned or
// dismissed, with an optional note); closed ones can be shown too.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/moderation_records.h"
#include "moderation/console_panel.h"

namespace mv::moderation {

struct ReportsPanelProps {
  Notify notify;
  ViewPlayer onView;
};

class ReportsPanel : public ConsolePanel<ReportsPanelProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void reload();
  void review(const std::string& reportId, const std::string& status);
  ui::Node reportedPlayer(const ReportedPlayer& player);
  ui::Node report(const PlayerReport& report);

  std::optional<std::vector<ReportedPlayer>> list_;
  bool showClosed_ = false;
  std::map<std::string, std::string> notes_;  // note drafts by report id
};

}  // namespace mv::moderation
