/*
 * Draws the console's row of tabs above a single panel, the one for tab_. kTabs sets the order and
 * ties each tab to the string key the row reports; a click turns that key back into tab_ and asks
 * for a redraw, which builds the chosen panel in place of the old one. The panels get their props
 * from the console's own.
 */
#include "moderation/moderation_console.h"

#include "moderation/audit_log_panel.h"
#include "moderation/disputes_panel.h"
#include "moderation/players_panel.h"
#include "moderation/reports_panel.h"
#include "moderation/team_rename_panel.h"
#include "moderation/void_match_panel.h"
#include "widgets/tabs.h"

namespace mv::moderation {

using namespace ui;

namespace {
struct TabDef {
  ConsoleTab tab;
  const char* key;
  const char* label;
};
// The labels are plain strings here and are localized at each draw.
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
  // Not reached for the six named tabs, which all return above.
  return nothing();
}

Node ModerationConsole::render() {
  std::string shown, selected;
  std::vector<widgets::TabItem> tabs;
  for (const TabDef& t : kTabs) {
    tabs.push_back({t.key, localize(t.label)});
    // The key marks the selected tab; the label names the tab panel below it.
    if (t.tab == tab_) shown = localize(t.label), selected = t.key;
  }
  return div().cls("mv-mod")(
      comp<widgets::Tabs>({.tabs = std::move(tabs),
                  .selected = selected,
                  .listClass = "mv-mod-tabs",
                  .tabClass = "mv-mod-tab",
                  .label = localize("Moderation"),
                  .onSelect =
                      [this](const std::string& key) {
                        // A key that matches no row leaves the current tab as it is.
                        for (const TabDef& t : kTabs)
                          if (t.key == key) tab_ = t.tab;
                        update();
                      }}),
      div().cls("mv-mod-body").role("tabpanel").label(shown)(panel()));
}

}  // namespace mv::moderation
