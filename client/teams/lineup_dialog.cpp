#include "teams/lineup_dialog.h"

#include <algorithm>

#include "core/json_read.h"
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

namespace {
const Json& roster(const Json& lineup) {
  static const Json empty = Json::array();
  const Json& r = json::field(lineup, "roster");
  return r.is_array() ? r : empty;
}
}  // namespace

void LineupDialog::onMount() {
  for (const Json& m : roster(props().lineup))
    if (json::boolean(m, "isStarter").value_or(false))
      if (auto id = json::text(m, "userId")) picks_.push_back(*id);
  ticker_.set(true, life(), [this] { update(); });
  update();
}

void LineupDialog::toggle(const std::string& userId, int teamSize) {
  auto it = std::find(picks_.begin(), picks_.end(), userId);
  if (it != picks_.end()) picks_.erase(it);
  else if (int(picks_.size()) < teamSize) picks_.push_back(userId);
  update();
}

void LineupDialog::confirm() {
  auto* ctx = find<session::RootContext>();
  if (confirming_ || !ctx || !ctx->services) return;
  confirming_ = true;
  update();
  life().await(
      ctx->services->api.confirmLineup(json::text(props().lineup, "requestId").value_or(""), picks_),
      [this](Json) {
        confirming_ = false;
        if (props().onDone) props().onDone();
      },
      [this, ctx](ApiError e) {
        confirming_ = false;
        if (ctx->actions && ctx->actions->notify) ctx->actions->notify(errorText(e, localize("Could not confirm that lineup")));
        update();
      });
}

Node LineupDialog::render() {
  const Json& lineup = props().lineup;
  const Json& members = roster(lineup);
  const auto* ctx = find<session::RootContext>();
  const int teamSize = ctx && ctx->services ? ctx->services->config.get().teamSize : 5;

  int64_t secondsLeft = 0;
  if (auto deadline = json::text(lineup, "confirmDeadline"))
    if (auto ms = parseDateTime(*deadline)) {
      int64_t left = *ms - platform().clock.nowMs();
      secondsLeft = left > 0 ? (left + 999) / 1000 : 0;
    }

  const int picked = int(picks_.size());
  const bool full = picked >= teamSize;
  std::vector<Node> rows;
  for (const Json& m : members) {
    const RosterPlayer player = toRosterPlayer(m);
    const std::string uid = player.userId;
    const bool on = std::find(picks_.begin(), picks_.end(), uid) != picks_.end();
    const bool disabled = confirming_ || (!on && full);
    rows.push_back(Toggle("mv-pick", on)
                       .key(uid)
                       .disabled(disabled)
                       .style("opacity", !on && full ? 0.45 : 1)
                       .onClick([this, uid, teamSize] { toggle(uid, teamSize); })(
                           span().cls(on ? "mv-check mv-on" : "mv-check")(
                               when(on, [] { return symbol(Symbol::Check, 12); })),
                           avatar(memberLook(player), 26), nameBlock(player), div().style("flex", "1"),
                           when(json::boolean(m, "isStarter").value_or(false),
                                [] { return Tag(localize("Starter"), palette::ok); }),
                           RankOrPlacements(json::text(m, "tier"), json::integer(m, "placementsRemaining"), 11)));
  }

  Node confirmButton =
      picked == teamSize
          ? Button({.label = localize("Confirm the lineup"),
                    .kind = ButtonKind::Primary,
                    .disabled = confirming_,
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
            div().cls("mv-lineup-head")(
                div().css("flex:1;display:flex;flex-direction:column;gap:4px")(
                    Eyebrow(localize("Scrim vs {tag}", {{"tag", json::text(lineup, "opponentTag").value_or("")}})),
                    DisplayTitle(localize("Who is playing?"), 22),
                    p(localize("{size} of {count}. Your starters are picked already — change them if you like.",
                               {{"size", sizeWordCapital(teamSize)}, {"count", members.size()}}))
                        .cls("mv-side-text")),
                div().cls("mv-countdown")(
                    div(std::to_string(secondsLeft))
                        .cls("mv-countdown-number")
                        .role("timer")
                        .style("color", secondsLeft <= 10 ? palette::danger : palette::accent),
                    Eyebrow(localize("seconds")))),
            div().cls("mv-picks")(std::move(rows)), std::move(confirmButton),
            p(localize("Both captains confirm before anyone is asked to accept. If the clock runs out the scrim is "
                       "dropped — nobody is penalised."))
                .cls("mv-lineup-foot"))
          .cls("mv-lineup"));
}

}  // namespace mv::teams
