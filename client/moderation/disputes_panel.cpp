#include "moderation/disputes_panel.h"

#include "core/strings.h"
#include "moderation/match_rosters.h"
#include "moderation/moderation_rules.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using namespace ui;
using namespace widgets;

namespace {
std::string agoOf(const std::optional<int64_t>& at, int64_t now) { return at ? formatAgo(*at, now) : std::string(); }
}  // namespace

void DisputesPanel::onMount() { reload(); }

void DisputesPanel::reload() {
  load(api().disputes(), "Could not load disputes", [this](Json answer) { list_ = toDisputes(answer); });
}

void DisputesPanel::select(const std::string& matchId) {
  winner_.reset();
  note_.clear();
  update();
  if (selected_ == matchId) return;
  selected_ = matchId;
  match_.reset();
  matchLoad_.end();
  matchLoad_.await(
      api().getMatch(matchId),
      [this](Json answer) {
        match_ = toMatchRecord(answer);
        update();
      },
      [this](ApiError e) { say(errorText(e, localize("Could not load that match"))); });
}

void DisputesPanel::settle() {
  if (busy() || !selected_ || !winner_ || trim(note_).empty()) return;
  std::string winner = *winner_;
  act(api().resolveDispute(*selected_, winner, trim(note_)), "Could not record that ruling", [this, winner](Json) {
    say(winner == "TEAM1" ? localize("Ruled for Team 1") : localize("Ruled for Team 2"));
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
    const std::string matchId = d.matchId;
    bool on = selected_ && *selected_ == matchId;
    rows.push_back(
        Toggle("mv-mod-row", on)
            .key(d.disputeId.empty() ? matchId : d.disputeId)
            .onClick([this, matchId] { select(matchId); })(
                div().css("display:flex;align-items:center;gap:8px")(
                    Tag(d.type),
                    span(toUpperAscii(d.region)).style("font-family", fonts::mono).style("font-size", 11).style("color", palette::muted),
                    div().style("flex", 1),
                    span(agoOf(d.openedAt, now())).style("font-size", 11).style("color", palette::dim)),
                div(d.reason).style("font-size", 12).style("color", palette::muted)));
  }
  return Panel({.list = true, .fill = true},
               PanelHeader(div()(Eyebrow(localize("Open disputes")),
                                 div(count).style("font-size", 11.5).style("color", palette::muted).style("margin-top", 4))),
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
    Node claim = span(localize("no report")).style("color", palette::dim);
    if (r)
      claim = span(r->claimedWinner == "TEAM1" ? localize("claims Team 1 won") : localize("claims Team 2 won"))
                  .style("color", palette::text);
    return div()
        .cls("mv-mod-claim")
        .css("flex:1;display:flex;flex-direction:column;gap:6px;padding:12px;border-radius:5px")
        .style("background", palette::raised)
        .style("border", std::string("1px solid ") + palette::line2)(
            Eyebrow(n == 1 ? localize("Team 1's captain") : localize("Team 2's captain")).style("font-size", "9.5px"),
            div(r ? displayName(*r).value_or("") : localize("never reported")).style("font-weight", 600),
            std::move(claim));
  };
  return Panel({.padding = 20}, Eyebrow(head), DisplayTitle(localize("The two sides disagree"), 22).style("margin-top", 6),
               div().css("display:flex;gap:10px;margin-top:14px")(side(1), side(2)),
               div(localize("No rating has moved on this match. Your ruling is what applies it."))
                   .style("font-size", 11.5)
                   .style("color", palette::dim)
                   .style("margin-top", 12));
}

Node DisputesPanel::rosters(const MatchRecord& match) {
  return div()
      .cls("mv-panel mv-mod-rosters")
      .style("padding", 20)(
          matchRosters(match, props().me.id, [onView = props().onView](const Json& player) {
            if (onView) onView(player);
          }));
}

Node DisputesPanel::ruling() {
  auto pick = [this](const char* winner, const char* label) {
    bool on = winner_ == winner;
    return div().style("flex", 1)(Button({.label = localize(label),
                                          .kind = on ? ButtonKind::Primary : ButtonKind::Ghost,
                                          .fullWidth = true,
                                          .onClick = [this, winner] {
                                            winner_ = winner;
                                            update();
                                          }})
                                       .attr("aria-pressed", std::string(on ? "true" : "false")));
  };
  std::string why;
  if (!winner_) why = localize("Pick a winner");
  else if (trim(note_).empty()) why = localize("A ruling needs a reason");
  return Panel({.padding = 20}, Eyebrow(localize("Ruling")),
               div().css("display:flex;gap:8px;margin-top:10px")(pick("TEAM1", "Team 1 won"), pick("TEAM2", "Team 2 won")),
               TextArea()
                   .attr("rows", std::string("3"))
                   .css("width:100%;resize:none;margin-top:10px;display:block")
                   .placeholder(localize("What decided it — screenshots, who admitted what, anything the next GM should know"))
                   .label(localize("Ruling note"))
                   .value(note_)
                   .onInput([this](const std::string& text) {
                     note_ = cutToChars(text, kRulingNoteMax);
                     update();
                   }),
               div().style("margin-top", 10)(Button({.label = localize("Settle this match"),
                                                     .kind = ButtonKind::Primary,
                                                     .disabled = busy() || !why.empty(),
                                                     .tooltip = why,
                                                     .fullWidth = true,
                                                     .onClick = [this] { settle(); }})));
}

Node DisputesPanel::detailColumn() {
  const Dispute* dispute = nullptr;
  if (selected_)
    for (const Dispute& d : *list_)
      if (d.matchId == *selected_) dispute = &d;
  if (!dispute)
    return Panel({.fill = true}, div(localize("Pick a dispute to see both claims."))
                                     .css("margin:auto;text-align:center")
                                     .style("font-size", 12.5)
                                     .style("color", palette::dim));
  return div().cls("mv-mod-detail")(claims(*dispute), match_ ? std::optional<Node>(rosters(*match_)) : std::nullopt,
                                    ruling());
}

Node DisputesPanel::render() {
  if (!list_) return LoadingPanel();
  return div().cls("mv-mod-split").style("grid-template-columns", "300px minmax(0, 1fr)")(listColumn(), detailColumn());
}

}  // namespace mv::moderation
