/*
 * Draws the signed-in client from one FrameView: top bar, tab rail, the current screen, and the
 * dialogs floating over them. Nothing here changes state. Clicks go to v.actions, and the next
 * drawing shows the result. Handlers hold the actions by reference, so these must outlive the
 * drawn nodes. The rail and content() read the same fields of the state, and have to agree on what
 * covers the current tab.
 */
#include "app/main_frame.h"

#include "core/text.h"
#include "marvolt/identity.h"
#include "moderation/moderation_console.h"
#include "play/accept_dialog.h"
#include "play/invite_cards.h"
#include "play/invite_dialog.h"
#include "play/match_room.h"
#include "play/match_summary.h"
#include "play/party_chat.h"
#include "play/queue_panel.h"
#include "players/bans_screen.h"
#include "players/in_game_name_prompt.h"
#include "players/ladder_screen.h"
#include "players/profile_screen.h"
#include "teams/lineup_dialog.h"
#include "teams/scrim_board.h"
#include "teams/teams_screen.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::app {

using namespace ui;
using namespace widgets;

namespace {

// A missing value shows as a dash, so "not known yet" is not mistaken for a real count of 0.
Node counter(const char* color, const std::optional<int64_t>& value, std::string label) {
  return div().cls("mv-app-counter")(StatusDot(color), span(value ? std::to_string(*value) : "–").cls("mv-app-count"),
                                 span(std::move(label)).cls("mv-app-count-label"));
}

// The order of the tests matters: a running countdown is looked at before the "connecting" status,
// so the user sees the seconds left. Any status not named here reads as Offline. The dot pulses in
// every state but connected.
Node connectionIndicator(const FrameView& v) {
  std::string text, tip;
  const char* color = palette::muted;
  bool down = false;  // the line itself turns to the danger colour
  if (v.busStatus == "connected") {
    text = localize("Live");
    tip = localize("Connected to the service");
    color = palette::ok;
  } else if (v.reconnectInSec) {
    text = localize("Reconnecting in {seconds}s", {{"seconds", *v.reconnectInSec}});
    tip = localize("The connection dropped; trying again");
    color = palette::danger;
    down = true;
  } else if (v.busStatus == "connecting") {
    text = localize("Connecting…");
    tip = localize("Connecting to the service");
  } else {
    text = localize("Offline");
    tip = localize("Not connected to the service");
    color = palette::danger;
    down = true;
  }
  return div()
      .cls(down ? "mv-app-conn mv-app-down" : "mv-app-conn")
      .role("status")
      .title(tip)
      .attr("data-status", v.busStatus)(StatusDot(color, v.busStatus != "connected"), span(std::move(text)));
}

// The label is the English text and is translated only when the rail is drawn, so the table itself
// can be constexpr.
struct TabDef {
  session::Tab tab;
  const char* label;
  Symbol symbol;
};
// The rail shows the tabs in this order.
constexpr TabDef kTabs[] = {
    {session::Tab::Play, "PUG", Symbol::Crosshair},   {session::Tab::Scrims, "Scrims", Symbol::Swords},
    {session::Tab::Teams, "Teams", Symbol::Users},    {session::Tab::Ladder, "Ladder", Symbol::Trophy},
    {session::Tab::Bans, "Bans", Symbol::TriangleAlert}, {session::Tab::Profile, "Profile", Symbol::User},
    {session::Tab::Manage, "Manage", Symbol::Shield},
};

Node content(const FrameView& v) {
  // The first condition that fits wins: an open match room hides a viewed profile, which in turn
  // hides the current tab. The room is keyed by match id, so another match gets a new room and
  // inherits nothing from the last.
  const session::RootState& s = v.state;
  // Screens of the play, teams, players and moderation areas take these places.
  if (s.activeMatch && s.matchShown && s.player)
    return comp<play::MatchRoom>({*s.activeMatch, *s.player}).key(s.activeMatch->id);
  if (s.viewedPlayer) {
    // "← Back" shows the current tab again: choosing it clears the viewed player.
    return comp<players::ProfileScreen>(
        {toPlayerProfile(*s.viewedPlayer), s.player, s.history, [&actions = v.actions, tab = s.tab] { actions.chooseTab(tab); }});
  }
  // Catches a missing player as well as an ordinary one. The console further down relies on this
  // when it reads *s.player without a test of its own.
  if (s.tab == session::Tab::Manage && !(s.player && s.player->isGameMaster))
    return EmptyState(localize("Manage"), localize("Game Masters only"),
                      localize("Disputes, reports and the rest are settled by a Game Master."));
  if (s.tab == session::Tab::Play && s.player)
    return comp<play::QueuePanel>({*s.player, s.party, s.queue, s.cooldownUntil, s.history});
  // The players area: ladder and bans.
  if (s.tab == session::Tab::Ladder)
    return comp<players::LadderScreen>(
        {s.player ? std::optional<std::string>(s.player->id) : std::nullopt, v.config.placementGames});
  if (s.tab == session::Tab::Bans) return comp<players::BansScreen>();
  // The user's own profile is a tab and not a detour, so its back action is empty.
  if (s.tab == session::Tab::Profile && s.player)
    return comp<players::ProfileScreen>({players::selfRecord(*s.player), s.player, s.history, [] {}});
  // The moderation console: made afresh whenever the Manage tab is shown again.
  if (s.tab == session::Tab::Manage)
    return comp<moderation::ModerationConsole>({*s.player, v.actions.notify, v.actions.onView}).key("manage");
  if (s.tab == session::Tab::Teams && s.player) return comp<teams::TeamsScreen>({s.player->id}).key("teams");
  if (s.tab == session::Tab::Scrims) return comp<teams::ScrimBoard>({}).key("scrims");
  // Reached when Play, Teams or Profile is chosen with no player loaded; the slot is then left
  // empty but marked with the tab's key.
  return div().cls("mv-app-content-slot").attr("data-slot", std::string(session::tabKey(s.tab)));
}

// The play area's floating dialogs, in their places in the stacking order.
std::optional<Node> acceptDialog(const session::RootState& s) {
  if (!s.foundMatch) return std::nullopt;
  // Keyed by match id, so a second found match starts a new dialog and does not take over the
  // state of the first.
  return comp<play::AcceptDialog>({*s.foundMatch}).key(s.foundMatch->id);
}
Node inviteCards(const session::RootState& s) { return comp<play::InviteCards>({s.invites}); }
std::optional<Node> inviteDialog(const session::RootState& s) {
  if (!s.inviteDialogOpen) return std::nullopt;
  return comp<play::InviteDialog>({s.party});
}
std::optional<Node> matchSummary(const session::RootState& s) {
  // Both halves are needed, since the row and the match itself are held apart and either may be
  // absent.
  if (!s.summaryRow || !s.summaryMatch) return std::nullopt;
  return comp<play::MatchSummary>({*s.summaryRow, *s.summaryMatch}).key(s.summaryRow->id);
}
std::optional<Node> partyChat(const session::RootState& s) {
  if (!s.player) return std::nullopt;
  // Made even while closed: the open flag is passed in, and only a missing player leaves the chat
  // out.
  return comp<play::PartyChat>({s.partyId, s.player->id, s.partyChatOpen});
}

}  // namespace

Node topBar(const FrameView& v) {
  const session::RootState& s = v.state;
  auto& actions = v.actions;
  // These stay empty until the first counts arrive, so the three counters show dashes together.
  std::optional<int64_t> online, inQueue, inMatch;
  if (s.counts) {
    online = s.counts->online;
    inQueue = s.counts->inQueue;
    inMatch = s.counts->inMatch;
  }
  std::optional<Node> queueButton, matchIndicator;
  // An active match takes precedence, so the queue and match indicators never stand side by side.
  if (s.queue.queued() && !s.activeMatch) {
    queueButton = button().cls("mv-app-indicator mv-app-queue").type("button").onClick([&actions] {
      actions.chooseTab(session::Tab::Play);
    })(StatusDot(palette::accent, true), span(" ", localize("IN QUEUE")));
  }
  if (s.activeMatch) {
    // Once released, the user may leave the room and needs a button to return. Before that the
    // room cannot be left, so a label is enough.
    if (s.released) {
      matchIndicator = button().cls("mv-app-indicator mv-app-match").type("button").onClick([&actions] {
        actions.showMatch();
      })(StatusDot(palette::captain), span(s.matchShown ? localize("IN MATCH") : localize("BACK TO MATCH")));
    } else {
      matchIndicator = div().cls("mv-app-indicator mv-app-match mv-app-label")(StatusDot(palette::captain, true),
                                                                   span(" ", localize("IN MATCH")));
    }
  }
  // Points into the view's state and is used only while this bar is being built; no handler
  // captures it.
  const SelfPlayer* me = s.player ? &*s.player : nullptr;
  return div().cls("mv-app-topbar").role("banner")(
      div().cls("mv-app-brand")(AppMark(22, 4, 14), span(v.config.appName).cls("mv-app-brand-name")),
      counter(palette::ok, online, localize("Online")), counter(palette::accent, inQueue, localize("In queue")),
      counter(palette::captain, inMatch, localize("In match")), Spacer(), std::move(queueButton),
      std::move(matchIndicator), connectionIndicator(v),
      me ? std::optional<Node>(div().cls("mv-app-me")(avatar(lookOf(*me), 24), PlayerName(lookOf(*me), {.weight = 600}),
                                                  TierBadge(me->tier, 12)))
         : std::nullopt,
      Button({.icon = Symbol::LogOut, .kind = ButtonKind::Quiet, .tooltip = localize("Sign out"), .onClick = [&actions] {
                actions.signOut();
              }}).cls("mv-icon-btn"));
}

Node tabRail(const FrameView& v) {
  const session::RootState& s = v.state;
  auto& actions = v.actions;
  // Locked and covered are separate matters. Locked disables the tabs until the match releases the
  // user. Covered only takes the highlight away, because a room or profile is shown in place of
  // the tab. With a released match still on screen, no tab is lit but all can be clicked.
  bool locked = s.activeMatch && !s.released;
  bool covered = (s.activeMatch && s.matchShown) || s.viewedPlayer;
  bool gm = s.player && s.player->isGameMaster;
  std::vector<Node> tabs;
  for (const TabDef& t : kTabs) {
    // Left out and not merely disabled. content() still guards the tab in case it is chosen
    // another way.
    if (t.tab == session::Tab::Manage && !gm) continue;
    bool on = !covered && s.tab == t.tab;
    tabs.push_back(button()
                       .key(std::string(session::tabKey(t.tab)))
                       .type("button")
                       .cls(on ? "mv-app-tab mv-on" : "mv-app-tab")
                       .attr("aria-current", on ? "page" : "false")
                       .disabled(locked)
                       .onClick([&actions, tab = t.tab] { actions.chooseTab(tab); })(symbol(t.symbol, 18),
                                                                                     span(localize(t.label))));
  }
  return el("nav").cls("mv-app-rail").label(localize("Sections"))(
      div().cls("mv-app-tabs")(std::move(tabs)),
      div().cls("mv-app-rail-foot")(Eyebrow(std::string("v") + identity::kVersion).cls("mv-app-version"),
                                div(localize("preview")).cls("mv-app-preview")));
}

// Drawn apart from mainFrame(), since a toast such as the one for an expired session has to show
// over the sign-in screen too. The container is there even with no toasts, so that screen readers
// already watch the live region when one is added.
Node toastStack(const std::vector<session::Toast>& toasts) {
  return div()
      .cls("mv-app-toasts")
      .role("status")
      .attr("aria-live", "polite")
      .style("z-index", std::to_string(layer::toasts))(each(toasts, [](const session::Toast& t) {
        // Keyed by id and not by text, as two toasts may say the same. When one goes, the others
        // keep their elements.
        return div().key(std::to_string(t.id)).cls("mv-app-toast mv-rise")(symbol(Symbol::Bell, 13), span(t.text));
      }));
}

namespace {

// The first thing floating over the main screen: the in-game name prompt.
std::optional<Node> namePrompt(const FrameView& v) {
  const session::RootState& s = v.state;
  // Asked only when the name is missing and nothing more urgent is up. A found or active match
  // holds the prompt back, and it returns afterwards unless the user put it off.
  if (!s.player || s.player->inGameName || s.namePromptPutOff || s.foundMatch || s.activeMatch) return std::nullopt;
  return comp<players::InGameNamePrompt>({v.config.gameName, v.actions.onNameSaved, v.actions.onNameLater});
}

}  // namespace

// The dialogs follow the body so that they float over it, with the name prompt first. Those whose
// condition fails are empty optionals and add nothing to the page.
Node mainFrame(const FrameView& v) {
  const session::RootState& s = v.state;
  std::optional<Node> lineup;
  if (s.pendingLineup) {
    // Keyed by the request, so a new lineup starts from its own starters.
    lineup = comp<teams::LineupDialog>({*s.pendingLineup, v.actions.onLineupDone})
                 .key(s.pendingLineup->requestId);
  }
  return div().cls("mv-app-main")(topBar(v), div().cls("mv-app-body")(tabRail(v), el("main").cls("mv-app-content")(content(v))),
                              namePrompt(v), acceptDialog(s), std::move(lineup),
                              inviteCards(s), inviteDialog(s), matchSummary(s), partyChat(s));
}

}  // namespace mv::app
