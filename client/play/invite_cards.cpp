/*
 * Draws the pending invites from the props as a stack of cards, each counting down to its expiry.
 * A ticker redraws the widget while there is something to show, and each redraw works the seconds
 * out again from the platform clock, so no countdown is stored. Join and Decline hand the invite
 * to the root context's actions; a card goes away only when new props leave it out.
 */
#include "play/invite_cards.h"

#include <algorithm>

#include "core/text.h"
#include "play/play_view.h"
#include "widgets/avatar.h"
#include "widgets/widgets.h"

namespace mv::play {

using namespace ui;
using namespace widgets;

Node InviteCards::render() {
  const auto& invites = props().invites;
  // Set before the early return, so that a list that has become empty also switches the ticker
  // off.
  ticker_.set(!invites.empty(), life(), [this] { update(); });
  if (invites.empty()) return nothing();
  auto* ctx = find<session::RootContext>();
  int64_t now = platform().clock.nowMs();
  std::vector<Node> cards;
  for (size_t i = 0; i < invites.size() && i < kInviteCardsShown; ++i) {
    const session::PartyInvite& inv = invites[i];
    PlayerLook look{inv.fromUserId, inv.fromName, inv.fromAvatarUrl, avatarColorOf(inv.fromUserId), inv.fromIsGameMaster};
    // An invite without an expiry counts as 0 seconds left, and a lapsed one stays at 0 instead of
    // going negative.
    int64_t left = inv.expiresAt ? std::max<int64_t>(0, secondsUntil(*inv.expiresAt, now)) : 0;
    cards.push_back(div().key(inv.inviteId).cls("mv-play-invite-card mv-rise").role("group").label(
        localize("Invite from {name}", {{"name", inv.fromName}}))(
        div().cls("mv-play-invite-card-top")(
            avatar(look, 24),
            div().cls("mv-play-invite-card-names")(PlayerName(look, {.gameMaster = inv.fromIsGameMaster, .weight = 600}),
                                              div(localize("invited you to their party")).cls("mv-muted mv-play-small")),
            TierBadge(inv.fromTier)),
        div().cls("mv-play-invite-card-actions")(
            Button({.label = localize("Join"), .kind = ButtonKind::Primary, .size = ButtonSize::Sm, .onClick = [ctx, inv] {
                      // The invite is captured by value: the loop's reference points into the
                      // props, which may be replaced before the click.
                      ctx->actions->joinInvite(inv);
                    }}).cls("mv-play-invite-join"),
            Button({.label = localize("Decline"), .size = ButtonSize::Sm, .onClick = [ctx, inv] {
                      ctx->actions->declineInvite(inv);
                    }}),
            span(std::to_string(left) + "s")
                .cls(left <= kDangerSeconds ? "mv-play-invite-left mv-play-urgent" : "mv-play-invite-left"))));
  }
  // The comparison keeps the unsigned subtraction from wrapping: 2 invites give 0, 5 give 2.
  size_t more = invites.size() > kInviteCardsShown ? invites.size() - kInviteCardsShown : 0;
  return div().cls("mv-play-invite-cards").style("z-index", layer::inviteCards)(
      std::move(cards), when(more > 0, [&] {
        return div(pluralize("+{count} more invite waiting", "+{count} more invites waiting", static_cast<double>(more)))
            .cls("mv-play-invite-more");
      }));
}

}  // namespace mv::play
