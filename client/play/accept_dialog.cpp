/*
 * Shows the countdown and the accept count for one match and sends the user's answer to the
 * service. Mounting fixes the deadline, starts a repeating redraw and listens on the bus; render()
 * then works everything out from the clock and three fields: progress_ from the service, mine_ for
 * the user's own accept, and settled_. Once settled_ is set, by a "PARTY_UP" or a decline, it
 * stays set, so the root hears either onAccepted or onAcceptFailed, and only once. The countdown
 * itself decides nothing: at zero the dialog just keeps showing 0.
 */
#include "play/accept_dialog.h"

#include <algorithm>
#include <numbers>

#include "core/text.h"
#include "platform/number_text.h"
#include "play/play_view.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

namespace {
// In the units of the 140 by 140 viewBox. The circles below spell the same radius as the text
// "54", so the two must change together or the dash length no longer matches the arc.
constexpr double kRingRadius = 54;
}  // namespace

// deadline_ is still empty here, so deadline() works the moment out and the result is kept.
// Without that, a match with no readable acceptDeadline would get a new window from "now" on each
// call and the countdown would stand still.
void AcceptDialog::onMount() {
  auto* ctx = find<session::RootContext>();
  deadline_ = deadline();
  // Nothing else redraws as time passes. A quarter second keeps the shown second at most about 250
  // ms behind the clock.
  life().every(250, [this] { update(); });
  life().own(ctx->services->bus.on([this](const Json& e) { onEvent(toMatchEvent(e)); }));
}

// A missing acceptDeadline and one that parseDateTime cannot read end the same way, with the full
// window counted from now.
int64_t AcceptDialog::deadline() const {
  if (deadline_) return *deadline_;
  std::optional<int64_t> parsed;
  if (props().match.acceptDeadline) parsed = parseDateTime(*props().match.acceptDeadline);
  return parsed.value_or(platform().clock.nowMs() + kAcceptWindowMs);
}

// Whole seconds, with a started second counted in full: 5200 ms left gives 6. Past the deadline it
// can be negative, so render() clamps it before showing it.
int64_t AcceptDialog::remaining() const { return secondsUntil(deadline(), platform().clock.nowMs()); }

void AcceptDialog::onEvent(const MatchEvent& event) {
  // An event that names no match is taken as meant for this one; only a different id is dropped.
  if (event.matchId && *event.matchId != props().match.id) return;
  if (event.type == "match.accept.progress") {
    if (event.accepted) {
      progress_ = *event.accepted;
      update();
    }
  } else if (event.type == "match.state") {
    // The service may repeat the state, and it may arrive after a decline; settled_ lets neither
    // reach the root.
    if (event.state == "PARTY_UP" && !settled_) {
      settled_ = true;
      // Fills the count to the whole roster, whatever the last progress event said, so the bars
      // end complete.
      progress_ = static_cast<int64_t>(props().match.team1.size() + props().match.team2.size());
      update();
      find<session::RootContext>()->actions->onAccepted();
    }
  }
}

void AcceptDialog::accept() {
  // A second press while the first call is under way sends nothing.
  if (mine_ || settled_) return;
  mine_ = true;
  update();
  life().await(
      find<session::RootContext>()->services->api.accept(props().match.id), [](Json) {},
      [this](ApiError) {  // silent: the buttons return and the user may accept again
        mine_ = false;
        update();
      });
}

void AcceptDialog::decline() {
  if (settled_) return;
  // Set before the call goes out, so a "PARTY_UP" that crosses the decline is ignored.
  settled_ = true;
  // A failed decline is silent: the dialog closes as failed either way and the service's own
  // accept deadline settles the match.
  find<session::RootContext>()->services->api.decline(props().match.id).then([](Json) {}, [](ApiError) {});  // ignored: the dialog has closed; the outcome does not matter
  // Runs at once, without waiting for the answer. The handlers above capture nothing of the
  // dialog, so the answer may come after it is gone.
  find<session::RootContext>()->actions->onAcceptFailed();
}

Node AcceptDialog::render() {
  auto* ctx = find<session::RootContext>();
  const GameConfig& config = ctx->services->config.get();
  const MatchRecord& m = props().match;
  int64_t left = remaining();
  bool danger = left <= kDangerSeconds;
  int64_t players = static_cast<int64_t>(m.team1.size() + m.team2.size());
  // The user's own accept counts before the service confirms it: progress 0 with mine_ set shows
  // 1, while progress 4 stays 4 and is not raised to 5.
  int64_t count = std::max<int64_t>(progress_, mine_ ? 1 : 0);

  // The arc covers the share of the 20-second window that is left, clamped to the ring.
  double share = std::clamp(static_cast<double>(left) / (kAcceptWindowMs / 1000.0), 0.0, 1.0);
  // The dash is as long as the whole circle, about 339.292, and the offset hides the part already
  // used. With 5 seconds left the share is 5 / 20 = 0.25, so the offset is about 254.469 and a
  // quarter of the ring stays drawn.
  double circumference = 2 * std::numbers::pi * kRingRadius;
  Node ring = div().cls("mv-play-accept-ring").role("timer").label(localize("Time left to accept"))(
      svg().attr("viewBox", "0 0 140 140").attr("width", "140").attr("height", "140")
          .attr("aria-hidden", "true")(
              circle().attr("cx", "70").attr("cy", "70").attr("r", "54")
                  .attr("fill", "none").attr("stroke", palette::line).attr("stroke-width", "6"),
              circle()
                  .cls(danger ? "mv-play-accept-arc mv-play-urgent" : "mv-play-accept-arc")
                  .attr("cx", "70").attr("cy", "70").attr("r", "54")
                  .attr("fill", "none")
                  .attr("stroke-width", "6")
                  .attr("stroke-linecap", "round")
                  .attr("transform", "rotate(-90 70 70)")
                  .attr("stroke-dasharray", numberText(circumference, 6))
                  .style("stroke-dashoffset", circumference * (1 - share))),
      div().cls("mv-play-accept-center")(
          div(std::to_string(std::max<int64_t>(0, left)))
              .cls(danger ? "mv-play-accept-seconds mv-play-urgent" : "mv-play-accept-seconds")
              .attr("data-testid", "accept-seconds"),
          div(localize("seconds")).cls("mv-play-accept-caption")));

  // The first count bars are lit, so they tell how many players have accepted, not which ones.
  std::vector<Node> bars;
  for (int64_t i = 0; i < players; ++i)
    bars.push_back(span()
                       .key(i)
                       .cls(i < count ? "mv-play-accept-bar mv-play-lit" : "mv-play-accept-bar"));

  // Accepting swaps both buttons for the waiting line, so there is no declining from here unless
  // the accept call fails and mine_ goes back to false.
  Node actions = mine_ ? div().cls("mv-play-accept-waiting").role("status")(StatusDot(palette::accent, true),
                                                                          span(localize("Waiting for others…")))
                       : div().cls("mv-play-accept-actions")(
                             Button({.label = localize("Accept"), .icon = Symbol::Check, .kind = ButtonKind::Primary,
                                     .onClick = [this] { accept(); }})
                                 .cls("mv-play-accept-btn")
                                 .autofocus(),
                             Button({.label = localize("Decline"), .onClick = [this] { decline(); }}));

  // The size in the heading comes from the service's configuration, whereas the number of bars and
  // the "{players}" total come from the match's own teams.
  return Overlay(
      {.layer = layer::accept, .label = localize("Match found"), .width = 520},
      div().cls("mv-play-accept")(
          Eyebrow(localize("{type} · {region} · {teamSize}v{teamSize}",
                           {{"type", m.type}, {"region", upper(m.region)}, {"teamSize", config.teamSize}}),
                  palette::accent),
          DisplayTitle(localize("Match found"), 30), std::move(ring),
          div()
              .cls("mv-play-accept-bars")
              .role("img")
              .label(localize("{count} of {players} accepted", {{"count", count}, {"players", players}}))(
                  std::move(bars)),
          div().cls("mv-play-accept-count")(sentence("{count}/{players} accepted",
                                                {{"count", [&] { return span(std::to_string(count)).cls("mv-mono"); }},
                                                 {"players", [&] { return span(std::to_string(players)).cls("mv-mono"); }}})),
          std::move(actions),
          p(localize("Not accepting in time puts you on a queue cooldown. Everyone else goes back to the front of "
                     "the queue."))
              .cls("mv-play-accept-foot")));
}

}  // namespace mv::play
