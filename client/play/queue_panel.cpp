/*
 * Builds the queue screen from cards and turns its buttons into service calls. Queue state,
 * cooldown, party and history come in as props; joining and leaving report the new queue state
 * through the root actions instead of keeping a copy here. Queue and party requests share action_,
 * whose busy state disables the queue button. The region choice is held in selection_, which is
 * made on first use and backed by the platform's storage. While the user is queued or on cooldown,
 * a ticker redraws the panel so that the clocks move.
 */
#include "play/queue_panel.h"

#include <algorithm>

#include "core/text.h"
#include "play/play_view.h"
#include "session/attention.h"
#include "widgets/avatar.h"
#include "widgets/history_row.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

// Starts at 60, gains 6 for each second waited and stops at 600: 30 s gives 240, and 90 s reaches
// the limit. A negative elapsed counts as 0, so the radius never falls below 60.
int64_t searchRadius(int64_t elapsed) { return std::min<int64_t>(600, 60 + 6 * std::max<int64_t>(0, elapsed)); }

namespace {
std::string permissionWords(const Platform& platform) {
  // The desktop app is answered first, without looking at the page's notification permission,
  // which matters for the browser alone.
  if (platform.desktop()) return localize("Desktop app: the window comes forward");
  switch (platform.page.notificationPermission()) {
    case NotificationPermission::Granted: return localize("Notifications on");
    case NotificationPermission::Denied: return localize("Notifications blocked in this browser");
    case NotificationPermission::Default: return localize("Notifications not allowed yet");
    case NotificationPermission::Unsupported: break;
  }
  return localize("This browser cannot show notifications");
}
}  // namespace

// A RootContext must be provided before this is called, since the result of find is dereferenced
// without a test.
session::RootContext& QueuePanel::ctx() { return *find<session::RootContext>(); }

const std::vector<std::string>& QueuePanel::selection() {
  // Made on first use, because the default needs the config and the platform. That default is
  // every region in the config at that moment; a later change of the config does not rebuild it.
  if (!selection_) {
    std::vector<std::string> all;
    for (const Region& r : ctx().services->config.get().regions) all.push_back(r.id);
    selection_.emplace(platform().storage, "mv.pug.regions", std::move(all));
  }
  return selection_->value();
}

void QueuePanel::join() {
  // A copy, so the request and the queue state set after it name the same regions even if the
  // choice changes in between. With no region chosen nothing is sent, the same case in which the
  // button is disabled.
  std::vector<std::string> regions = selection();
  if (regions.empty()) return;
  auto* api = &ctx().services->api;
  action_.runIfIdle(life(), [api, regions] { return api->joinQueue(regions); },
                    {.failure = "Could not join the queue", .done = [this, regions](Json) {
                       session::askNotificationPermission(platform());
                       // since is this client's clock when the answer arrives, not when the button
                       // was pressed, so the elapsed time starts from 0.
                       ctx().actions->setQueue({.state = "queued", .since = platform().clock.nowMs(), .regions = regions});
                     }});
}

void QueuePanel::leave() {
  auto* api = &ctx().services->api;
  // A default QueueState is the one that is not queued; the same handler serves both outcomes of
  // the request.
  auto idle = [this] { ctx().actions->setQueue({}); };
  // A failed leave still shows the queue as left.
  action_.runIfIdle(life(), [api] { return api->leaveQueue(); },
                    {.failure = "Could not leave the queue", .after = idle, .failed = idle});
}

// The same path a found match takes, so a player can check they will hear and see one.
void QueuePanel::testAlert() {
  const Platform& p = platform();
  session::matchChime(p.page);
  if (p.desktop()) {
    session::Attention(p).request();
  } else {
    // The permission is requested before it is read, and a notification is shown only if it reads
    // Granted at that moment.
    session::askNotificationPermission(p);
    // A notification that throws must not end the test alert: the chime has already been started,
    // and the redraw below still has to run so that the permission words are current.
    try {
      if (p.page.notificationPermission() == NotificationPermission::Granted)
        p.page.showNotification({localize("Match found"), localize("This is a test alert."), "mv-match-found", false});
    } catch (...) {
    }
  }
  alertTested_ = true;
  update();
}

Node QueuePanel::banner() {
  // The name is a part of the sentence and not joined on to it, so a translation can put {name}
  // where its grammar needs it.
  return div().cls("mv-play-name-banner").role("note")(
      span(symbol(Symbol::TriangleAlert, 15)).cls("mv-play-banner-icon"),
      span(sentence("Your team will be looking for your {name}, and you have not set one.",
                    {{"name", [] { return strong(localize("in-game name")); }}})),
      Spacer(),
      Button({.label = localize("Set it"), .size = ButtonSize::Sm, .onClick = [this] { ctx().actions->setInGameName(); }}));
}

Node QueuePanel::queueCard(int64_t now) {
  const GameConfig& config = ctx().services->config.get();
  const auto& q = props().queue;
  // Being queued takes precedence over the cooldown in the title, the line and the button, and the
  // cooldown over being ready.
  bool queued = q.queued();
  bool cooling = props().cooldownUntil > now;
  // Both times are in milliseconds and the result is rounded down: 95,500 ms gives 95 s. The lower
  // bound of 0 covers a since that lies ahead of this clock.
  int64_t elapsed = queued ? std::max<int64_t>(0, (now - q.since) / 1000) : 0;
  // Rounded up, so the last part of a second shows as 1: with 400 ms left the line says one
  // second, and at the deadline itself cooling is already false.
  int64_t cooldownLeft = cooling ? secondsUntil(props().cooldownUntil, now) : 0;
  // Has to come before the picker is built: this call creates selection_, which the picker's
  // callback dereferences. It is also made while queued, though the picker then shows other
  // regions.
  const auto& chosen = selection();

  std::string title = queued ? localize("Searching") : cooling ? localize("On cooldown") : localize("Ready to queue");
  Node line = queued ? p(sentence("Search radius {radius} · widens with time",
                                  {{"radius", [&] { return mono("±" + std::to_string(searchRadius(elapsed))); }}}))
              : cooling ? p(sentence("You left a match short. The queue reopens in {left}",
                                     {{"left", [&] { return mono(formatClock(cooldownLeft)).cls("mv-play-cooldown-left"); }}}))
                        : p(localize("Pick regions, then queue. Any region you select can pop first."));

  // An empty party counts as 1, so a user in no party and one alone in a party both get "Queue
  // solo"; a party of three gets "Queue as 3".
  int64_t members = partyCount(props().party);
  Node action =
      queued ? Button({.label = localize("Leave queue"), .icon = Symbol::X, .kind = ButtonKind::Danger,
                       .disabled = action_.busy(), .onClick = [this] { leave(); }})
             : Button({.label = members <= 1 ? localize("Queue solo")
                                             : localize("Queue as {n}", {{"n", members}}),
                       .icon = Symbol::Crosshair,
                       .kind = ButtonKind::Primary,
                       .disabled = cooling || chosen.empty() || action_.busy(),
                       .onClick = [this] { join(); }});

  // While queued, the picker shows the regions held in the queue state and its callback drops any
  // change, since the search is already running with them. Otherwise a change is stored at once,
  // and the redraw enables or disables the queue button to match.
  auto picker = queued ? RegionPicker(config.regions, q.regions, [](std::vector<std::string>) {})
                       : RegionPicker(config.regions, chosen, [this](std::vector<std::string> next) {
                           selection_->set(std::move(next));
                           update();
                         });

  return div()
      .cls(queued ? "mv-panel mv-play-queue-card mv-play-queued" : "mv-panel mv-play-queue-card")
      .attr("data-testid", "queue-card")(
          when(queued, [] { return div().cls("mv-play-sweep").attr("aria-hidden", "true"); }),
          div().cls("mv-play-queue-head")(
              div().cls("mv-play-queue-titles")(
                  Eyebrow(localize("PUG · {size}v{size} · rated", {{"size", config.teamSize}})),
                  DisplayTitle(title, 26), std::move(line).cls("mv-play-queue-line")),
              div().cls("mv-play-queue-clock")(
                  div(formatClock(elapsed)).cls(queued ? "mv-play-clock mv-play-queued" : "mv-play-clock"),
                  div(queued ? localize("in queue") : localize("elapsed")).cls("mv-play-clock-caption"))),
          std::move(picker).label(localize("Regions")),
          div().cls("mv-play-queue-actions")(
              std::move(action),
              Button({.label = localize("Test alert"), .icon = Symbol::Bell, .size = ButtonSize::Sm,
                      .tooltip = localize("Play the match-found chime and alert now"), .onClick = [this] { testAlert(); }}),
              span(permissionWords(platform())).cls("mv-play-alert-state").role("status")));
}

Node QueuePanel::partyPanel() {
  const GameConfig& config = ctx().services->config.get();
  // Never empty, so the user has a slot even when the service reports no party. The list is local
  // to this call, which is why the click handlers below hold copies.
  const auto party = partyOfAtLeastOne(props().party, props().player);
  bool queued = props().queue.queued();
  int64_t n = static_cast<int64_t>(party.size());
  // A party at or above the maximum blocks Invite. Members past the maximum would get no slot,
  // because the loop below stops there.
  bool full = n >= config.maxPartySize;
  const std::string& me = props().player.id;
  // Leadership is read from the user's own entry. A user in no party counts as leader too, since
  // partyOfAtLeastOne marks the entry it makes.
  bool leader = std::any_of(party.begin(), party.end(), [&](const PartyMember& m) { return m.id == me && m.isLeader; });

  std::vector<Node> slots;
  // Draws maxPartySize slots, members first and open ones after. With a maximum of 5 and a party
  // of 2, indexes 0 and 1 are members and 2 to 4 are open.
  for (int i = 0; i < config.maxPartySize; ++i) {
    if (i >= n) {
      slots.push_back(div(localize("Open slot")).key("open" + std::to_string(i)).cls("mv-play-slot mv-play-open-slot"));
      continue;
    }
    const PartyMember& m = party[i];
    bool mine = m.id == me;
    // The party cannot change while queued, and there is nobody to leave or remove in a party of
    // one. In a party of three the leader sees three marks, one to leave and two to remove, and
    // another member sees just their own.
    bool removable = !queued && n > 1 && (mine || leader);
    std::optional<Node> mark;
    if (removable) {
      std::string label = mine ? localize("Leave the party") : localize("Remove from the party");
      // The handler keeps its own copy of the id, because m refers into the local party list,
      // which is gone by the time of a click.
      std::string id = m.id;
      mark = button()
                 .type("button")
                 .cls(mine ? "mv-play-slot-remove mv-play-mine" : "mv-play-slot-remove")
                 .title(label)
                 .label(label)
                 .onClick([this, mine, id] {
                   // The party changes when the service pushes it; the answer is not read.
                   auto* api = &ctx().services->api;
                   action_.run(life(), [api, mine, id] { return mine ? api->leaveParty() : api->kick(id); },
                               {.failure = mine ? "Could not leave the party" : "Could not remove them"});
                 })(symbol(Symbol::X, 12));
    }
    // Built now and copied into the click handler, for the same reason as the id above.
    Json player = playerJson(m);
    slots.push_back(div().key(m.id).cls("mv-play-slot")(
        when(i == 0, [] {
          return span(symbol(Symbol::Star, 12)).cls("mv-play-slot-star").attr("aria-hidden", "true");
        }),
        button()
            .type("button")
            .cls("mv-play-slot-main")
            .onClick([this, player] { ctx().actions->onView(player); })(
                avatar(lookOf(m), 34, i == 0 ? palette::captain : nullptr), PlayerName(lookOf(m)),
                RankOrPlacements(m.tier, m.placementsRemaining)),
        std::move(mark)));
  }

  return Panel({.list = true},
               PanelHeader(Eyebrow(localize("Party · {n}/{max}", {{"n", n}, {"max", config.maxPartySize}})),
                           Spacer(),
                           Button({.label = localize("Invite"), .icon = Symbol::Plus, .size = ButtonSize::Sm,
                                   .disabled = full || queued,
                                   .tooltip = queued ? localize("Leave the queue to change your party") : "",
                                   .onClick = [this] { ctx().actions->openInviteDialog(); }})),
               div().cls("mv-play-slots")(std::move(slots)))
      .attr("data-testid", "party-panel");
}

namespace {

// The tag fills its cell; the region in the monospace face.
const HistoryRowLook kHistoryLook{
    .row = "mv-play-history-row", .region = "mv-mono", .age = "mv-play-history-age", .result = "mv-play-history-result"};

}  // namespace

Node QueuePanel::recentMatches(int64_t now) {
  return div().cls("mv-play-recent")(
      h3(localize("Recent matches")).cls("mv-play-section-title"),
      div().cls("mv-play-history")(each(props().history, [&](const HistoryRow& row) {
        // The row is copied into its open handler, so a click still names this match after the
        // history in the props has been replaced.
        return historyRow({.row = row,
                           .nowMs = now,
                           .open = [this, row] { ctx().actions->openPastMatch(row); },
                           .look = kHistoryLook});
      })));
}

Node QueuePanel::playerCard() {
  const SelfPlayer& me = props().player;
  std::string standing;
  // An empty tier counts as no tier. Without one, 3 placements remaining reads "3 placements
  // left", and zero or an unknown number reads "Unranked".
  if (me.tier && !me.tier->empty())
    standing = localize("Rank {tier}", {{"tier", *me.tier}});
  else if (me.placementsRemaining && *me.placementsRemaining > 0)
    standing = pluralize("{count} placement left", "{count} placements left", static_cast<double>(*me.placementsRemaining));
  else
    standing = localize("Unranked");
  auto tile = [](std::string label, std::string value) {
    return div().cls("mv-play-tile")(Eyebrow(std::move(label)), div(std::move(value)).cls("mv-play-tile-value"));
  };
  // Unknown wins or losses show as 0 in the record, but winRate is given the optional values
  // themselves, so it can tell unknown from zero.
  return Panel({},
               div().cls("mv-play-player-card")(
                   avatar(lookOf(me), 44),
                   div().cls("mv-play-player-names")(PlayerName(lookOf(me), {.size = 15, .weight = 600}),
                                                mono(secondaryName(me).value_or("")).cls("mv-play-secondary")),
                   Spacer(),
                   div().cls("mv-play-player-rank")(TierBadge(me.tier, 22), div(standing).cls("mv-play-standing"))),
               div().cls("mv-play-tiles")(
                   tile(localize("Record"), std::to_string(me.wins.value_or(0)) + "–" + std::to_string(me.losses.value_or(0))),
                   tile(localize("Win rate"), winRate(me.wins, me.losses)),
                   tile(localize("Disputes"), std::to_string(me.disputes))));
}

Node QueuePanel::explanation() {
  const GameConfig& config = ctx().services->config.get();
  struct Row {
    std::string label, text;
  };
  // The rows follow the order of play. Each label is also the key of its row below, so no two
  // labels may be equal.
  std::vector<Row> rows{
      {localize("Queue"), localize("Solo or with a party of up to {max}. Pick every region you're willing to play.",
                                   {{"max", config.maxPartySize}})},
      {localize("Accept"), localize("When {n} players are found you get 20 seconds to accept. Missing it puts you on "
                                    "cooldown.",
                                    {{"n", config.matchSize}})},
  };
  // Map bans and the lobby code apply to custom lobbies alone: with them the list has five rows,
  // without them three. Report is added after this block so that it stays last.
  if (config.customLobbies) {
    rows.push_back({localize("Ban maps"), localize("Both teams strike maps until one is left. Your five vote together — "
                                                   "most votes wins, and no vote at all is decided at random.")});
    rows.push_back({localize("Join the lobby"), localize("One player is picked to make the custom lobby and post its "
                                                         "invite code. Everyone else copies it and joins.")});
  }
  rows.push_back({localize("Report"), localize("Anyone can report the result, and you have to before you can queue "
                                               "again. If the two sides disagree it goes to a mod.")});
  return Panel({.list = true}, PanelHeader(Eyebrow(localize("How a PUG works"))),
               div().cls("mv-play-explain")(each(rows, [](const Row& r) {
                 return div().key(r.label).cls("mv-play-explain-row")(strong(r.label), p(r.text));
               })));
}

Node QueuePanel::render() {
  // Read once and passed down, so the ticker's condition, the queue card and the ages in the
  // history agree on the time within one redraw.
  int64_t now = platform().clock.nowMs();
  bool ticking = props().queue.queued() || props().cooldownUntil > now;
  // Set again on each render, so it follows the state without a separate stop. Once a redraw finds
  // the cooldown over and no queue running, ticking is false and the redraws end; without the
  // ticker the clock and the radius would stand still between changes of props.
  ticker_.set(ticking, life(), [this] { update(); });
  return div().cls("mv-play-queue-panel").attr("data-testid", "queue-panel")(
      div().cls("mv-play-queue-main")(when(!props().player.inGameName, [this] { return banner(); }), queueCard(now),
                                 partyPanel(), recentMatches(now)),
      div().cls("mv-play-queue-side")(playerCard(), explanation()));
}

}  // namespace mv::play
