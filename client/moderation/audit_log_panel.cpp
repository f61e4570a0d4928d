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
    lines.push_back(div()
                        .key(e.id.empty() ? std::to_string(lines.size()) : e.id)
                        .cls("mv-mod-line mv-mod-audit")(
                            span(localDateTime(e.createdAt))
                                .css("width:130px;flex:none;white-space:nowrap;font-size:10.5px")
                                .style("font-family", fonts::mono)
                                .style("color", palette::dim),
                            span(e.eventType)
                                .cls("mv-mod-cut")
                                .css("width:150px;flex:none;font-size:11px")
                                .style("font-family", fonts::mono)
                                .style("color", palette::accent),
                            span(e.actorName.value_or("—"))
                                .cls("mv-mod-cut")
                                .css("width:110px;flex:none")
                                .style("color", palette::muted),
                            span(e.payload)
                                .cls("mv-mod-cut")
                                .css("flex:1;font-size:10.5px")
                                .style("font-family", fonts::mono)
                                .style("color", palette::dim)));
  }
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(localize("Audit log")), div().style("flex", 1), refreshButton([this] { reload(); })),
               div().cls("mv-mod-scroll")(lines.empty() ? EmptyLine(localize("Nothing yet.")) : div()(std::move(lines))));
}

}  // namespace mv::moderation
