#pragma once
// The Game Masters' console behind the "Manage" tab: a row of six tabs over the chosen tab's
// panel. Only the chosen panel exists, so choosing another tab starts it afresh.
#include <string>

#include "core/records.h"
#include "moderation/console_panel.h"
#include "ui/component.h"

namespace mv::moderation {

struct ModerationConsoleProps {
  SelfPlayer me;
  Notify notify;
  ViewPlayer onView;
};

enum class ConsoleTab { Disputes, Reports, Players, Matches, Teams, Audit };

class ModerationConsole : public ui::Widget<ModerationConsoleProps> {
 public:
  ui::Node render() override;

 private:
  ui::Node panel();
  ConsoleTab tab_ = ConsoleTab::Disputes;
};

}  // namespace mv::moderation
