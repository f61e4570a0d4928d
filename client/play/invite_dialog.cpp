/*
 * Lists the online players who are not yet in the party and sends them invites. The list is loaded
 * on mount and again at a fixed interval, while a ticker redraws the dialog so that cooldowns
 * count down between loads. Sending marks one player as busy; the answer clears that mark and may
 * store a deadline in cooldowns_, from which render derives the button's label and state.
 * Cooldowns are keyed by user id and kept apart from the player list, so a reload does not lose
 * them.
 */
#include "play/invite_dialog.h"

#include <algorithm>
#include <cctype>

#include "core/strings.h"
#include "core/text.h"
#include "play/play_view.h"
#include "session/root_state.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

// Scans run by run: a run of digits not directly followed by "s" is skipped whole, so "12 s then
// 7s" passes over 12 and gives 7.
int64_t cooldownSecondsFrom(const std::string& message) {
  for (size_t i = 0; i < message.size();) {
    if (!std::isdigit(static_cast<unsigned char>(message[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    // At most nine digits are accepted, which keeps stoll from throwing and leaves room for the
    // caller to multiply by 1000 in 64 bits. A longer run is skipped like one without the "s".
    if (end < message.size() && message[end] == 's' && end - i <= 9) return std::stoll(message.substr(i, end - i));
    i = end;
  }
  return 60;
}

namespace {
std::string lower(std::string s) {
  // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
  // of non-ASCII text can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Loads once directly, because the repeating timer is there for the later refreshes. The old list
// stays on screen while a refresh is under way, since load clears nothing until an answer arrives.
void InviteDialog::onMount() {
  load();
  life().every(kOnlineRefreshMs, [this] { load(); });
}

void InviteDialog::load() {
  life().await(
      find<session::RootContext>()->services->api.onlinePlayers(),
      [this](Json answer) {
        players_ = toOnlinePlayers(answer);
        // Clears the error of an earlier failed load; render looks at error_ before the players
        // and would otherwise keep showing it.
        error_.reset();
        update();
      },
      [this](ApiError e) {
        error_ = errorText(e, localize("Could not load the player list"));
        // An empty list rather than none: render takes a missing list as still loading, so after a
        // failed first load the error would never show.
        players_ = std::vector<OnlinePlayer>{};
        update();
      });
}

void InviteDialog::toast(std::string text) { find<session::RootContext>()->actions->notify(std::move(text)); }

void InviteDialog::send(const OnlinePlayer& player) {
  // Id and name are copied because the callbacks run after this call has returned, when the player
  // reference may no longer be valid.
  const std::string id = player.userId;
  const std::string name = displayName(player).value_or(player.discordName);
  sending_ = id;
  auto* api = &find<session::RootContext>()->services->api;
  action_.run(life(), [api, id] { return api->invite(id); },
              {.failure = "Could not send that invite",
               .done =
                   [this, id, name](Json) {
                     // The minute runs from the moment the answer arrives, not from the click.
                     cooldowns_[id] = platform().clock.nowMs() + kInviteCooldownMs;
                     sending_.reset();
                     toast(localize("Invited {name}", {{"name", name}}));
                   },
               .ownFailure =
                   [this, id](const ApiError& e) {
                     // Too many invites: the service names the wait, which the button counts down.
                     if (e.status == 429) cooldowns_[id] = platform().clock.nowMs() + cooldownSecondsFrom(e.message) * 1000;
                     // The mark is cleared on every failure, so a refusal other than 429 makes the
                     // button usable again at once. Returning false leaves it to action_ to report
                     // the error's message.
                     sending_.reset();
                     return false;
                   }});
}

Node InviteDialog::render() {
  auto* ctx = find<session::RootContext>();
  const GameConfig& config = ctx->services->config.get();
  ticker_.set(true, life(), [this] { update(); });
  int64_t now = platform().clock.nowMs();
  int64_t n = partyCount(props().party);
  // A full party disables the buttons but leaves the list and the search working.
  bool full = n >= config.maxPartySize;
  std::string query = lower(trim(search_));

  Node list;
  if (!players_) {
    list = widgets::LoadingLine("mv-play-invite-note");
  } else if (error_) {
    list = div(*error_).cls("mv-play-invite-note mv-play-invite-error").role("alert");
  } else {
    std::vector<const OnlinePlayer*> shown;
    for (const auto& p : *players_) {
      const std::string& id = p.userId;
      bool member = std::any_of(props().party.begin(), props().party.end(), [&](const PartyMember& m) { return m.id == id; });
      if (member) continue;
      // The query is already trimmed and in lower case; either name may contain it, and a player
      // without an in-game name is matched by the Discord name alone. An empty query lets everyone
      // through.
      if (!query.empty() && lower(p.discordName).find(query) == std::string::npos &&
          lower(p.inGameName.value_or("")).find(query) == std::string::npos)
        continue;
      shown.push_back(&p);
    }
    if (shown.empty()) {
      // The message quotes the search trimmed but in the user's own case, not the lower-case form
      // used for matching.
      list = div(query.empty() ? localize("Nobody else is online right now.")
                               : localize("Nobody online matches “{query}”.", {{"query", trim(search_)}}))
                 .cls("mv-play-invite-note");
    } else {
      list = div().cls("mv-play-invite-rows")(each(shown, [&](const OnlinePlayer* pp) {
        const OnlinePlayer& p = *pp;
        const std::string& id = p.userId;
        bool hasUnavailable = p.unavailable.has_value();
        auto until = cooldowns_.find(id);
        // Deadlines that have passed stay in the map and do no harm, since only a result above 0
        // counts as cooling.
        int64_t left = until == cooldowns_.end() ? 0 : secondsUntil(until->second, now);
        bool cooling = left > 0;
        bool busy = sending_ == id;
        // Busy comes before cooling, so the row being sent to shows "…" and nothing else.
        std::string label = busy ? "…" : cooling ? std::to_string(left) + "s" : localize("Invite");
        const PlayerLook look = lookOf(p);
        auto second = secondaryName(p);
        // A player with a reason for being unavailable gets that text in place of the button, so
        // there is nothing to click. The button's handler copies the player, because pp points
        // into players_, which the next load replaces.
        Node right = hasUnavailable
                         ? span(*p.unavailable).cls("mv-play-invite-unavailable")
                         : Button({.label = label,
                                   .kind = cooling ? ButtonKind::Ghost : ButtonKind::Primary,
                                   .size = ButtonSize::Sm,
                                   .disabled = full || cooling || busy,
                                   .onClick = [this, p] { send(p); }})
                               .cls("mv-play-invite-btn");
        return div().key(id).cls(hasUnavailable ? "mv-play-invite-row mv-play-unavailable" : "mv-play-invite-row").role("group").label(look.name.value_or(id))(
            avatar(look, 30),
            div().cls("mv-play-invite-names")(PlayerName(look),
                                         when(second.has_value(), [&] { return span(*second).cls("mv-mono mv-play-secondary"); })),
            RankOrPlacements(p.tier, p.placementsRemaining),
            Spacer(), std::move(right));
      }));
    }
  }

  const TextParams counts{{"n", n}, {"max", config.maxPartySize}};
  // Shared by the overlay's own closing and the X button, so both take the same path through the
  // root's actions.
  auto close = [ctx] { ctx->actions->closeInviteDialog(); };
  return Overlay({.layer = layer::dialog, .onClose = close, .label = localize("Invite to party"), .width = 520},
                 div().cls("mv-play-invite")(
                     div().cls("mv-play-invite-head")(
                         div()(Eyebrow(localize("Invite to party")),
                               div(full ? localize("{n}/{max} in your party — full", counts)
                                        : localize("{n}/{max} in your party", counts))
                                   .cls("mv-play-invite-count")),
                         Button({.icon = Symbol::X, .kind = ButtonKind::Quiet, .tooltip = localize("Close"), .onClick = close})
                             .cls("mv-icon-btn")),
                     TextInput()
                         .placeholder(localize("Search players…"))
                         .label(localize("Search players"))
                         .autofocus()
                         .value(search_)
                         .onInput([this](const std::string& v) {
                           search_ = v;
                           update();
                         }),
                     div().cls("mv-play-invite-list")(std::move(list))));
}

}  // namespace mv::play
