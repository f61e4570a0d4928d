/*
 * Shows a scrim's roster as toggle rows, counts down to the deadline and sends the chosen user
 * ids. picks_ starts with the starters at mount, toggle() changes it, and render() derives from it
 * which rows are locked and whether the confirm button works. confirm() sends through confirming_,
 * whose busy state disables the rows and the button. The countdown is for display: reaching zero
 * closes nothing here.
 */
#include "teams/lineup_dialog.h"

#include <algorithm>

#include "core/records.h"
#include "core/text.h"
#include "session/root_state.h"
#include "teams/scrim_words.h"
#include "teams/team_common.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::teams {

using namespace ui;
using namespace widgets;

void LineupDialog::onMount() {
  // Read once, at mount, so later redraws keep the captain's own changes.
  for (const LineupPlayer& m : props().lineup.roster)
    if (m.isStarter) picks_.push_back(m.userId);
  // A tick only redraws. render() works the seconds out from the clock again, so a late tick
  // cannot make the countdown drift.
  ticker_.set(true, life(), [this] { update(); });
  update();
}

void LineupDialog::toggle(const std::string& userId, int teamSize) {
  auto it = std::find(picks_.begin(), picks_.end(), userId);
  // Unpicking closes the gap and picking appends, so ids go out in picking order: u1 to u5 without
  // u2, then with u7, gives u1, u3, u4, u5, u7. A new pick on a full team is ignored.
  if (it != picks_.end()) picks_.erase(it);
  else if (int(picks_.size()) < teamSize) picks_.push_back(userId);
  update();
}

void LineupDialog::notify(std::string text) {
  auto* ctx = find<session::RootContext>();
  if (ctx && ctx->actions && ctx->actions->notify) ctx->actions->notify(std::move(text));
}

void LineupDialog::confirm() {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  // The request id and the picks are copied at the click, so the call does not depend on props()
  // or picks_ afterwards.
  confirming_.runIfIdle(
      life(), [api = &ctx->services->api, id = props().lineup.requestId, picks = picks_] { return api->confirmLineup(id, picks); },
      {.failure = "Could not confirm that lineup", .done = [this](Json) {
         // A failure leaves picks_ as it was, so the captain can adjust it and try again.
         if (props().onDone) props().onDone();
       }});
}

Node LineupDialog::render() {
  const PendingLineup& lineup = props().lineup;
  const std::vector<LineupPlayer>& members = lineup.roster;
  const auto* ctx = find<session::RootContext>();
  const int teamSize = ctx && ctx->services ? ctx->services->config.get().teamSize : 5;

  int64_t secondsLeft = 0;
  if (lineup.confirmDeadline) {
    int64_t left = *lineup.confirmDeadline - platform().clock.nowMs();
    // Rounds up, so the last second shows 1 until it is over: 10001 ms gives 11, 10000 gives 10, 1
    // gives 1. A passed deadline gives 0.
    secondsLeft = left > 0 ? (left + 999) / 1000 : 0;
  }

  const int picked = int(picks_.size());
  const bool full = picked >= teamSize;
  std::vector<Node> rows;
  for (const LineupPlayer& player : members) {
    const std::string uid = player.userId;
    const bool on = std::find(picks_.begin(), picks_.end(), uid) != picks_.end();
    // Picked rows stay clickable on a full team, because unpicking one is how a place is freed for
    // somebody else.
    const bool disabled = confirming_.busy() || (!on && full);
    rows.push_back(Toggle(!on && full ? "mv-teams-pick mv-teams-locked" : "mv-teams-pick", on)
                       .key(uid)
                       .disabled(disabled)
                       .onClick([this, uid, teamSize] { toggle(uid, teamSize); })(
                           span().cls(on ? "mv-teams-check mv-on" : "mv-teams-check")(
                               when(on, [] { return symbol(Symbol::Check, 12); })),
                           avatar(memberLook(player), 26), nameBlock(player), Spacer(),
                           when(player.isStarter,
                                [] { return Tag(localize("Starter"), palette::ok); }),
                           RankOrPlacements(player.tier, player.placementsRemaining, 11)));
  }

  Node confirmButton =
      picked == teamSize
          ? Button({.label = localize("Confirm the lineup"),
                    .kind = ButtonKind::Primary,
                    .disabled = confirming_.busy(),
                    .fullWidth = true,
                    .onClick = [this] { confirm(); }})
          : Button({.label = localize("{count}/{size} picked", {{"count", picked}, {"size", teamSize}}),
                    .kind = ButtonKind::Primary,
                    .disabled = true,
                    .tooltip = picked < teamSize ? localize("Pick {count} more", {{"count", teamSize - picked}})
                                                 : std::string(),
                    .fullWidth = true});

  return Overlay(
      {.layer = layer::lineup, .label = localize("Confirm your lineup"), .width = 460},
      Panel({},
            div().cls("mv-teams-lineup-head")(
                div().cls("mv-col mv-grow")(
                    Eyebrow(localize("Scrim vs {tag}", {{"tag", lineup.opponentTag}})),
                    DisplayTitle(localize("Who is playing?"), 22),
                    p(localize("{size} of {count}. Your starters are picked already — change them if you like.",
                               {{"size", sizeWordCapital(teamSize)}, {"count", members.size()}}))
                        .cls("mv-teams-side-text")),
                div().cls("mv-teams-countdown")(
                    div(std::to_string(secondsLeft))
                        .cls(secondsLeft <= 10 ? "mv-teams-countdown-number mv-teams-urgent" : "mv-teams-countdown-number")
                        .role("timer"),
                    Eyebrow(localize("seconds")))),
            div().cls("mv-teams-picks")(std::move(rows)), std::move(confirmButton),
            p(localize("Both captains confirm before anyone is asked to accept. If the clock runs out the scrim is "
                       "dropped — nobody is penalised."))
                .cls("mv-teams-lineup-foot"))
          .cls("mv-teams-lineup"));
}

}  // namespace mv::teams
