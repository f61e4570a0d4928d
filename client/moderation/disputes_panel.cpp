/*
 * Draws the list of disputed matches beside the chosen one's claims, rosters and ruling form, and
 * sends the ruling to the service. Mounting loads the list; a click on a row goes through
 * select(), which clears the half-made ruling and fetches that match; settle() sends the winner
 * and note, and on success drops the selection and loads the list again. The selection is kept as
 * a match id and looked up in the current list on each draw. render() shows a loading panel until
 * list_ is set, so the column methods may dereference it.
 */
#include "moderation/disputes_panel.h"

#include "core/strings.h"
#include "moderation/match_rosters.h"
#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

namespace {
// An absent time gives an empty string, so a row without one still draws.
std::string agoOf(const std::optional<int64_t>& at, int64_t now) { return at ? formatAgo(*at, now) : std::string(); }
}  // namespace

void DisputesPanel::onMount() { reload(); }

void DisputesPanel::reload() {
  // A failed load also reaches this callback, with a null answer that reads as no disputes, so the
  // panel leaves its loading state either way. list_ isn't cleared first: during a reload the old
  // rows stay on screen.
  load(api().disputes(), "Could not load disputes", [this](Json answer) { list_ = toDisputes(answer); });
}

// Clicking the selected row again clears the winner and note but keeps its match, or the load
// still running for it.
void DisputesPanel::select(const std::string& matchId) {
  winner_.reset();
  note_.clear();
  update();
  if (selected_ == matchId) return;
  selected_ = matchId;
  match_.reset();
  // Ends the previous match's load before starting this one. Without it, a late answer for the
  // first match would be drawn under the second dispute.
  matchLoad_.end();
  matchLoad_.await(
      api().getMatch(matchId),
      [this](Json answer) {
        // An answer that can't be read as a match leaves match_ empty without a toast; the claims
        // and ruling form show all the same, just without rosters.
        match_ = toMatchRecord(answer);
        update();
      },
      [this](ApiError e) { say(errorText(e, localize("Could not load that match"))); });
}

void DisputesPanel::settle() {
  // Holds the same conditions that disable the button, so a call made in any other way sends
  // nothing either. A note of spaces alone counts as empty.
  if (busy() || !selected_ || !winner_ || trim(note_).empty()) return;
  // Copied because the winner can be picked again while the request runs; the toast must name the
  // one that was sent.
  std::string winner = *winner_;
  act(api().resolveDispute(*selected_, winner, trim(note_)), "Could not record that ruling", [this, winner](Json) {
    say(winner == "TEAM1" ? localize("Ruled for Team 1") : localize("Ruled for Team 2"));
    // Cleared only on success. After a refusal the winner and note are still there for another
    // try.
    selected_.reset();
    match_.reset();
    matchLoad_.end();
    winner_.reset();
    note_.clear();
    reload();
  });
}

Node DisputesPanel::listColumn() {
  const auto& list = *list_;
  std::string count = list.empty() ? localize("Nothing waiting") : std::to_string(list.size()) + " waiting";
  std::vector<Node> rows;
  for (const Dispute& d : list) {
    // The click handler keeps its own copy of the id, since d refers into list_, which a reload
    // replaces.
    const std::string matchId = d.matchId;
    bool on = selected_ && *selected_ == matchId;
    rows.push_back(
        Toggle("mv-mod-row", on)
            .key(d.disputeId.empty() ? matchId : d.disputeId)
            .onClick([this, matchId] { select(matchId); })(
                div().cls("mv-row")(Tag(d.type), span(toUpperAscii(d.region)).cls("mv-mod-region"), Spacer(),
                                    span(agoOf(d.openedAt, now())).cls("mv-mod-ago")),
                div(d.reason).cls("mv-mod-reason")));
  }
  return Panel({.list = true, .fill = true},
               PanelHeader(div()(Eyebrow(localize("Open disputes")),
                                 div(count).cls("mv-mod-count"))),
               div().cls("mv-mod-scroll")(
                   list.empty() ? EmptyLine(localize("No disputes. They arrive when two captains report different results."))
                                : div()(std::move(rows))));
}

Node DisputesPanel::claims(const Dispute& d) {
  const std::string head = localize("{type} · {region} · played {ago}", {{"type", d.type},
                                                                          {"region", toUpperAscii(d.region)},
                                                                          {"ago", agoOf(d.playedAt, now())}});
  auto side = [&](int n) {
    const std::optional<DisputeClaim>& r = n == 1 ? d.team1Claim : d.team2Claim;
    Node claim = span(localize("no report")).cls("mv-mod-dim");
    // Anything other than "TEAM1" reads as a claim for Team 2.
    if (r)
      claim = span(r->claimedWinner == "TEAM1" ? localize("claims Team 1 won") : localize("claims Team 2 won"))
                  .cls("mv-mod-claimed");
    return div().cls("mv-mod-claim")(
        Eyebrow(n == 1 ? localize("Team 1's captain") : localize("Team 2's captain")).cls("mv-mod-claim-eyebrow"),
        div(r ? displayName(*r).value_or("") : localize("never reported")).cls("mv-mod-strong"), std::move(claim));
  };
  return Panel({.padding = 20}, Eyebrow(head), DisplayTitle(localize("The two sides disagree"), 22).cls("mv-mod-title"),
               div().cls("mv-mod-claims")(side(1), side(2)),
               div(localize("No rating has moved on this match. Your ruling is what applies it.")).cls("mv-mod-footnote"));
}

Node DisputesPanel::rosters(const MatchRecord& match) {
  return div()
      .cls("mv-panel mv-mod-rosters")(
          matchRosters(match, props().me.id, [onView = props().onView](const RosterPlayer& player) {
            if (onView) onView(profileJson(player));
          }));
}

Node DisputesPanel::ruling() {
  auto pick = [this](const char* winner, const char* label) {
    // While nothing is picked the optional is empty and equals neither name, so both buttons are
    // drawn as ghosts.
    bool on = winner_ == winner;
    // Drawn as a full-width button, primary while picked.
    return div().cls("mv-grow")(Toggle(on ? "mv-btn mv-primary mv-md mv-full" : "mv-btn mv-ghost mv-md mv-full", on)
                                      .onClick([this, winner] {
                                        winner_ = winner;
                                        update();
                                      })(span(localize(label))));
  };
  // Names the first thing missing, winner before note, and doubles as the button's disabled state
  // and tooltip: with a note but no winner it reads "Pick a winner".
  std::string why;
  if (!winner_) why = localize("Pick a winner");
  else if (trim(note_).empty()) why = localize("A ruling needs a reason");
  return Panel({.padding = 20}, Eyebrow(localize("Ruling")),
               div().cls("mv-mod-picks")(pick("TEAM1", "Team 1 won"), pick("TEAM2", "Team 2 won")),
               TextArea()
                   .attr("rows", "3")
                   .cls("mv-mod-ruling-note")
                   .placeholder(localize("What decided it — screenshots, who admitted what, anything the next GM should know"))
                   .label(localize("Ruling note"))
                   .value(note_)
                   .onInput([this](const std::string& text) {
                     // Cut on every input, so a paste of 520 characters keeps its first 500; the
                     // redraw puts the cut text back in the field.
                     note_ = cutToChars(text, kRulingNoteMax);
                     update();
                   }),
               div().cls("mv-mod-settle")(Button({.label = localize("Settle this match"),
                                                     .kind = ButtonKind::Primary,
                                                     .disabled = busy() || !why.empty(),
                                                     .tooltip = why,
                                                     .fullWidth = true,
                                                     .onClick = [this] { settle(); }})));
}

Node DisputesPanel::detailColumn() {
  // Points into list_, so it holds for this draw only. If a reload no longer brings the selected
  // match, it stays null and the placeholder shows.
  const Dispute* dispute = nullptr;
  if (selected_)
    for (const Dispute& d : *list_)
      if (d.matchId == *selected_) dispute = &d;
  if (!dispute)
    return Panel({.fill = true}, div(localize("Pick a dispute to see both claims.")).cls("mv-mod-placeholder"));
  return div().cls("mv-mod-detail")(claims(*dispute), match_ ? std::optional<Node>(rosters(*match_)) : std::nullopt,
                                    ruling());
}

Node DisputesPanel::render() {
  if (!list_) return LoadingPanel();
  return div().cls("mv-mod-split mv-mod-disputes")(listColumn(), detailColumn());
}

}  // namespace mv::moderation
