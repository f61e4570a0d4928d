#include "moderation/audit_log_panel.h"

#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

void AuditLogPanel::onMount() { reload(); }

void AuditLogPanel::reload() {
  load(api().auditLog(kAuditLimit), "Could not load the log", [this](Json answer) {
    list_ = answer.is_object() && answer.contains("entries") ? listOf(answer["entries"]) : std::vector<Json>{};
  });
}

Node AuditLogPanel::render() {
  if (!list_) return LoadingPanel();
  std::vector<Node> lines;
  for (const Json& e : *list_) {
    std::string payload = e.contains("payload") ? e["payload"].dump() : "";
    lines.push_back(div()
                        .key(textOf(e, "id").value_or(std::to_string(lines.size())))
                        .cls("mv-mod-line mv-mod-audit")(
                            span(localDateTime(textOf(e, "createdAt").value_or("")))
                                .css("width:130px;flex:none;white-space:nowrap;font-size:10.5px")
                                .style("font-family", fonts::mono)
                                .style("color", palette::dim),
                            span(textOf(e, "eventType").value_or(""))
                                .cls("mv-mod-cut")
                                .css("width:150px;flex:none;font-size:11px")
                                .style("font-family", fonts::mono)
                                .style("color", palette::accent),
                            span(textOf(e, "actorName").value_or("—"))
                                .cls("mv-mod-cut")
                                .css("width:110px;flex:none")
                                .style("color", palette::muted),
                            span(payload)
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
