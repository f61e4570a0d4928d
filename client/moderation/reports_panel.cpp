/*
 * Shows player reports fetched from the service, one card per reported player, and sends the
 * moderator's decision on the open ones. Mounting, the refresh button and the open/closed switch
 * lead to reload(), which fills list_; render() builds the cards from list_ through
 * reportedPlayer() and report(). A decision goes through review(), which reloads on success, so
 * the list on screen comes from the service and is not edited locally. Note drafts live in notes_
 * by report id, apart from list_, so they outlast a redraw or a reload.
 */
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
    list_ = toReportedPlayers(answer);
  });
}

void ReportsPanel::review(const std::string& reportId, const std::string& status) {
  // A blank note counts as no note: "  Warned them " is sent as "Warned them", while "   " becomes
  // nullopt and goes out as null.
  std::string note = trim(notes_[reportId]);
  // status and reportId are references, so the callback takes copies that still hold when the
  // answer arrives.
  act(api().reviewReport(reportId, status, note.empty() ? std::nullopt : std::optional<std::string>(note)),
      "Could not close that report", [this, status, reportId](Json) {
        say(status == "actioned" ? localize("Marked as actioned") : localize("Dismissed"));
        // The draft goes only after success; a failed review leaves it in the field for another
        // try.
        notes_.erase(reportId);
        reload();
      });
}

Node ReportsPanel::report(const PlayerReport& r) {
  const std::string& id = r.id;
  const std::string& status = r.status;
  std::string meta = r.reporterName + " · " + localDateTime(r.updatedAt);
  // The status is appended as the service words it, as in "rep.orter · 2027-01-15 07:00 ·
  // dismissed".
  if (status != "open") meta += " · " + status;
  // Stays empty for a closed report without a review note.
  std::optional<Node> tail;
  if (status == "open") {
    tail = div().cls("mv-row mv-mod-review")(
        TextInput()
            .cls("mv-grow")
            .placeholder(localize("What you decided (optional)"))
            .label(localize("Review note"))
            .value(notes_[id])
            .onInput([this, id](const std::string& text) {
              // The handler holds its own copy of id because r belongs to list_, which a reload
              // replaces. The redraw fills the field from the draft again.
              notes_[id] = text;
              update();
            }),
        Button({.label = localize("Actioned"), .kind = ButtonKind::Danger, .size = ButtonSize::Sm, .disabled = busy(),
                .onClick = [this, id] { review(id, "actioned"); }}),
        Button({.label = localize("Dismiss"), .size = ButtonSize::Sm, .disabled = busy(),
                .onClick = [this, id] { review(id, "dismissed"); }}));
  } else if (r.reviewNote) {
    tail = div(*r.reviewNote).cls("mv-mod-review-note");
  }
  return div().key(id).cls("mv-mod-report")(div(r.reason).cls("mv-mod-report-reason"),
                                            div(meta).cls("mv-mod-report-meta"), std::move(tail));
}

Node ReportsPanel::reportedPlayer(const ReportedPlayer& player) {
  // The tag shows the service's openCount, not the number of reports listed below it: with closed
  // reports shown, a player can have two reports and a count of 0. From 3 up the tag takes the
  // danger colour.
  const int64_t open = player.openCount;
  auto second = secondaryName(player);
  std::vector<Node> reports;
  for (const PlayerReport& r : player.reports) reports.push_back(report(r));
  // The click handler keeps copies of the callback and of the profile, so it does not depend on
  // list_ staying as it was drawn.
  auto onView = props().onView;
  return Panel({.padding = 12},
               div().cls("mv-mod-reported")(
                   div().cls("mv-mod-names")(
                       button()
                           .type("button")
                           .cls("mv-mod-link")
                           .onClick([onView, shown = profileJson(player)] {
                             if (onView) onView(shown);
                           })(PlayerName(lookOf(player), {.size = 13.5, .weight = 600})),
                       second ? std::optional<Node>(div(*second).cls("mv-mod-reported-second")) : std::nullopt),
                   Tag(pluralize("{count} report", "{count} reports", double(open)), open > 2 ? palette::danger : palette::captain)),
               std::move(reports))
      .key(player.userId)
      .cls("mv-mod-reported-card");
}

Node ReportsPanel::render() {
  // No value means that no list has arrived yet; an empty list is an answer and gets its own text
  // below.
  if (!list_) return LoadingPanel();
  std::vector<Node> players;
  for (const ReportedPlayer& p : *list_) players.push_back(reportedPlayer(p));
  return Panel({.list = true, .fill = true},
               PanelHeader(Eyebrow(showClosed_ ? localize("All reports") : localize("Open reports")), Spacer(),
                           Button({.label = showClosed_ ? localize("Open only") : localize("Show closed"),
                                   .size = ButtonSize::Sm,
                                   .onClick =
                                       [this] {
                                         // The flag must flip before reload(), which reads it to
                                         // choose the request; the redraw then changes the heading
                                         // and the button label.
                                         showClosed_ = !showClosed_;
                                         reload();
                                         update();
                                       }}),
                           refreshButton([this] { reload(); })),
               div().cls("mv-mod-scroll mv-mod-reports")(
                   players.empty() ? EmptyLine(showClosed_ ? localize("No reports at all.")
                                                           : localize("Nothing waiting. Nobody has reported anybody."))
                                   : div()(std::move(players))));
}

}  // namespace mv::moderation
