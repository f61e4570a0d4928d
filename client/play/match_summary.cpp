/*
 * Draws the dialog for one match from two inputs: the history row gives the title, age and region,
 * and the match record gives both rosters. It keeps no state of its own. The viewer's id and the
 * actions come from the RootContext, and a click on a player or a close is handed to those
 * actions, so render never hides the dialog itself.
 */
#include "play/match_summary.h"

#include "core/text.h"
#include "play/play_view.h"
#include "session/root_state.h"
#include "widgets/roster.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

Node MatchSummary::render() {
  auto* ctx = find<session::RootContext>();
  const HistoryRow& row = props().row;
  const MatchRecord& m = props().match;
  std::string me = ctx->state && ctx->state->player ? ctx->state->player->id : "";
  int64_t now = platform().clock.nowMs();

  std::string title;
  const char* cls = "mv-play-summary-title";
  // The result is tested before the state, so a row with result "win" reads Victory even when its
  // state is "in dispute". A disputed or undecided match keeps the plain class set above.
  if (row.result == "win") {
    title = localize("Victory");
    cls = "mv-play-summary-title mv-play-win";
  } else if (row.result == "loss") {
    title = localize("Defeat");
    cls = "mv-play-summary-title mv-play-loss";
  } else if (row.state == "in dispute") {
    title = localize("In dispute");
  } else {
    title = localize("Match");
  }
  bool in1 = inTeam(m.team1, me), in2 = inTeam(m.team2, me);
  std::string label1 = in1 ? localize("Your team") : localize("Team 1");
  // For a viewer on team 2, in1 is false and in2 true, which gives "Team 1" and "Your team"; a
  // viewer in neither team gets the two numbered labels.
  std::string label2 = in1 ? localize("Opponents") : in2 ? localize("Your team") : localize("Team 2");
  auto open = [ctx](const RosterPlayer& player) {
    // Viewing a player clears the summary and shows the profile.
    ctx->actions->onView(profileJson(player));
  };
  auto close = [ctx] { ctx->actions->closeSummary(); };
  std::string age = row.ts ? formatAgo(*row.ts, now) : std::string("—");

  return Overlay(
      {.layer = layer::dialog, .onClose = close, .label = localize("Match summary"), .width = 640},
      div().cls("mv-play-summary")(
          div().cls("mv-play-summary-head")(
              div().cls("mv-play-summary-titles")(
                  Eyebrow(localize("{type} · {region} · {age} · match {id}",
                                   {{"type", row.type}, {"region", upper(row.region)}, {"age", age}, {"id", shortId(row.id)}})),
                  DisplayTitle(title, 26).cls(cls)),
              Button({.icon = Symbol::X, .kind = ButtonKind::Quiet, .tooltip = localize("Close"), .onClick = close})
                  .cls("mv-icon-btn")),
          roster({m.team1, m.captain1, me, 1, label1, "completed", m.team1Tier, open, {}}), versusDivider(),
          roster({m.team2, m.captain2, me, 2, label2, "completed", m.team2Tier, open, {}})));
}

}  // namespace mv::play
