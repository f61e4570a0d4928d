#include "moderation/reports_panel.h"

#include "core/strings.h"
#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

void ReportsPanel::onMount() { reload(); }

void ReportsPanel::reload() {
  load(api().reports(showClosed_), "Could not load reports", [this](Json answer) {
    list_ = answer.is_object() && answer.contains("players") ? listOf(answer["players"]) : std::vector<Json>{};
  });
}

void ReportsPanel::review(const std::string& reportId, const std::string& status) {
  std::string note = trim(notes_[reportId]);
  act(api().reviewReport(reportId, status, note.empty() ? std::nullopt : std::optional<std::string>(note)),
      "Could not close that report", [this, status, reportId](Json) {
        say(status == "actioned" ? localize("Marked as actioned") : localize("Dismissed"));
        notes_.erase(reportId);
        reload();
      });
}

Node ReportsPanel::report(const Json& r) {
  std::string id = textOf(r, "id").value_or("");
  std::string status = textOf(r, "status").value_or("open");
  Json reporter = r.value("reporter", Json::object());
  std::string by = textOf(reporter, "inGameName").value_or("");
  if (by.empty()) by = textOf(reporter, "discordName").value_or("");
  std::string meta = by + " · " + localDateTime(textOf(r, "updatedAt").value_or(""));
  if (status != "open") meta += " · " + status;
  std::optional<Node> tail;
  if (status == "open") {
    tail = div().css("display:flex;gap:8px;align-items:center;margin-top:8px")(
        TextInput()
            .style("flex", 1)
            .placeholder(localize("What you decided (optional)"))
            .label(localize("Review note"))
            .value(notes_[id])
            .onInput([this, id](const std::string& text) {
              notes_[id] = text;
              update();
            }),
        Button({.label = localize("Actioned"), .kind = ButtonKind::Danger, .size = ButtonSize::Sm, .disabled = busy,
                .onClick = [this, id] { review(id, "actioned"); }}),
        Button({.label = localize("Dismiss"), .size = ButtonSize::Sm, .disabled = busy,
                .onClick = [this, id] { review(id, "dismissed"); }}));
  } else if (auto note = textOf(r, "reviewNote"); note && !note->empty()) {
    tail = div(*note).css("font-style:italic;margin-top:6px;font-size:12px").style("color", palette::muted);
  }
  return div()
      .key(id)
      .style("border-top", std::string("1px solid ") + palette::line)
      .style("padding-top", 10)
      .style("margin-top", 10)(
          div(textOf(r, "reason").value_or("")).css("white-space:pre-wrap;font-size:12.5px").style("color", palette::playerText),
          div(meta).css("font-size:10.5px;margin-top:4px").style("font-family", fonts::mono).style("color", palette::dim),
          std::move(tail));
}

Node ReportsPanel::reportedPlayer(const Json& player) {
  int64_t open = player.value("openCount", Json(0)).is_number() ? player["openCount"].get<int64_t>() : 0;
  auto second = secondaryName(player);
  std::vector<Node> reports;
  if (auto it = player.find("reports"); it != player.end() && it->is_array())
    for (const Json& r : *it) reports.push_back(report(r));
  auto onView = props().onView;
  return Panel({.padding = 12},
               div().css("display:flex;align-items:flex-start;gap:10px")(
                   div().css("flex:1;display:flex;flex-direction:column;gap:2px;min-width:0")(
                       button()
                           .type("button")
                           .cls("mv-mod-link")
                           .onClick([onView, player] {
                             if (onView) onView(player);
                           })(PlayerName(lookOf(player), {.size = 13.5, .weight = 600})),
                       second ? std::optional<Node>(div(*second)
                                                        .style("font-family", fonts::mono)
                                                        .style("font-size", 10.5)
                                                        .style("color", palette::muted))
                              : std::nullopt),
                   Tag(pluralize("{count} report", "{count} reports", double(open)), open > 2 ? palette::danger : palette::captain)),
               std::move(reports))
      .key(textOf(player, "userId").value_or(""))
      .style("margin-bottom", 10);
}

Node ReportsPanel::render() {
  if (!list_) return LoadingPanel();
  std::vector<Node> players;
  for (const Json& p : *list_) players.push_back(reportedPlayer(p));
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(showClosed_ ? localize("All reports") : localize("Open reports")), div().style("flex", 1),
                           Button({.label = showClosed_ ? localize("Open only") : localize("Show closed"),
                                   .size = ButtonSize::Sm,
                                   .onClick =
                                       [this] {
                                         showClosed_ = !showClosed_;
                                         reload();
                                         update();
                                       }}),
                           refreshButton([this] { reload(); })),
               div().cls("mv-mod-scroll").style("padding", 14)(
                   players.empty() ? EmptyLine(showClosed_ ? localize("No reports at all.")
                                                           : localize("Nothing waiting. Nobody has reported anybody."))
                                   : div()(std::move(players))));
}

}  // namespace mv::moderation
