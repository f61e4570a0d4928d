#include "moderation/moderation_console.h"

#include "moderation/audit_log_panel.h"
#include "moderation/disputes_panel.h"
#include "moderation/players_panel.h"
#include "moderation/reports_panel.h"
#include "moderation/team_rename_panel.h"
#include "moderation/void_match_panel.h"

namespace mv::moderation {

using namespace ui;

namespace {
struct TabDef {
  ConsoleTab tab;
  const char* key;
  const char* label;
};
constexpr TabDef kTabs[] = {
    {ConsoleTab::Disputes, "disputes", "Disputes"}, {ConsoleTab::Reports, "reports", "Reports"},
    {ConsoleTab::Players, "players", "Players"},    {ConsoleTab::Matches, "matches", "Matches"},
    {ConsoleTab::Teams, "teams", "Teams"},          {ConsoleTab::Audit, "audit", "Audit"},
};
}  // namespace

Node ModerationConsole::panel() {
  const auto& p = props();
  // Keyed by the tab, so the panel of another tab is a new one with nothing carried over.
  switch (tab_) {
    case ConsoleTab::Disputes:
      return comp<DisputesPanel>({p.me, p.notify, p.onView}).key("disputes");
    case ConsoleTab::Reports:
      return comp<ReportsPanel>({p.notify, p.onView}).key("reports");
    case ConsoleTab::Players:
      return comp<PlayersPanel>({p.me, p.notify}).key("players");
    case ConsoleTab::Matches:
      return comp<VoidMatchPanel>({p.notify}).key("matches");
    case ConsoleTab::Teams:
      return comp<TeamRenamePanel>({p.notify}).key("teams");
    case ConsoleTab::Audit:
      return comp<AuditLogPanel>({p.notify}).key("audit");
  }
  return nothing();
}

Node ModerationConsole::render() {
  std::string shown;
  for (const TabDef& t : kTabs)
    if (t.tab == tab_) shown = localize(t.label);
  return div().cls("mv-mod")(
      div().cls("mv-mod-tabs").role("tablist").label(localize("Moderation"))(each(kTabs, [this](const TabDef& t) {
        bool on = t.tab == tab_;
        return button(localize(t.label))
            .key(std::string(t.key))
            .type("button")
            .role("tab")
            .attr("aria-selected", std::string(on ? "true" : "false"))
            .cls(on ? "mv-mod-tab mv-on" : "mv-mod-tab")
            .onClick([this, tab = t.tab] {
              if (tab_ == tab) return;
              tab_ = tab;
              update();
            });
      })),
      div().cls("mv-mod-body").role("tabpanel").label(shown)(panel()));
}

}  // namespace mv::moderation
