/*
 * Asks the service for the log on mount and again on each press of the refresh button, and draws
 * one row per entry. list_ is the only state: without a value it means no answer has been taken in
 * yet, while an empty list gives the "Nothing yet." line.
 */
#include "moderation/audit_log_panel.h"

#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

void AuditLogPanel::onMount() { reload(); }

void AuditLogPanel::reload() {
  load(api().auditLog(kAuditLimit), "Could not load the log", [this](Json answer) {
    list_ = toAuditEntries(answer);
  });
}

Node AuditLogPanel::render() {
  if (!list_) return LoadingPanel();
  std::vector<Node> lines;
  for (const AuditEntry& e : *list_) {
    // An entry without an id takes its row position as key, "0" for the first, so rows without ids
    // still differ from each other.
    lines.push_back(div()
                        .key(e.id.empty() ? std::to_string(lines.size()) : e.id)
                        .cls("mv-mod-line mv-mod-audit")(
                            span(localDateTime(e.createdAt)).cls("mv-mod-audit-time"),
                            span(e.eventType).cls("mv-mod-cut mv-mod-audit-event"),
                            span(e.actorName.value_or("—")).cls("mv-mod-cut mv-mod-audit-actor"),
                            span(e.payload).cls("mv-mod-cut mv-mod-audit-payload")));
  }
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Audit log")), Spacer(), refreshButton([this] { reload(); })),
               div().cls("mv-mod-scroll")(lines.empty() ? EmptyLine(localize("Nothing yet.")) : div()(std::move(lines))));
}

}  // namespace mv::moderation
