/*
 * Mounts the invite cards in the client harness and checks what they show and where their buttons
 * lead. Time comes from the harness clock, so expiries are set relative to it and moved on by
 * advancing the screen.
 */
#include "play/invite_cards.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using ui::testing::containing;

// The sender's name is built from the id, so invite "i1" is found as the group "Invite from From
// i1".
session::PartyInvite invite(const std::string& id, int64_t expiresAt) {
  return {.inviteId = id, .fromUserId = "f" + id, .fromName = "From " + id, .fromTier = "A", .expiresAt = expiresAt};
}

TEST(InviteCards, ThreeCardsAtMostThenALineForTheRest) {
  // Five and four invites cover the plural and singular wording; a null line means that no
  // remainder line may appear at all.
  const std::pair<int, const char*> cases[] = {{5, "+2 more invites waiting"}, {4, "+1 more invite waiting"}, {3, nullptr}};
  for (auto [count, line] : cases) {
    SCOPED_TRACE(count);
    ClientHarness f;
    std::vector<session::PartyInvite> list;
    for (int i = 0; i < count; ++i) list.push_back(invite("i" + std::to_string(i), f.now() + 30000));
    f.screen.mount<InviteCards>({list});
    EXPECT_EQ(f.screen.allByRole("group", containing("Invite from")).size(), 3u);
    EXPECT_EQ(f.screen.queryByText(containing("more invite")).has_value(), line != nullptr);
    if (line) {
      EXPECT_TRUE(f.screen.queryByText(line));
    }
  }
}

TEST(InviteCards, TheCountdownTurnsRedAndJoinAndDeclineGoToTheRoot) {
  ClientHarness f;
  // One invite starts above the danger threshold and the other lapsed two seconds ago, so one
  // mount covers both ends of the countdown.
  f.screen.mount<InviteCards>({{invite("i1", f.now() + 7000), invite("i2", f.now() - 2000)}});
  auto card = f.screen.within(f.screen.getByRole("group", "Invite from From i1"));
  EXPECT_TRUE(card.queryByText("invited you to their party"));
  EXPECT_FALSE(card.getByText("7s").hasClass("mv-play-urgent"));  // the dim colour
  f.screen.advance(2000);
  EXPECT_TRUE(card.getByText("5s").hasClass("mv-play-urgent"));  // the danger colour
  auto late = f.screen.within(f.screen.getByRole("group", "Invite from From i2"));
  EXPECT_TRUE(late.queryByText("0s"));  // never below 0
  card.getByRole("button", "Join").click();
  late.getByRole("button", "Decline").click();
  // The ids show that each button acts on its own card's invite.
  EXPECT_EQ(f.calls, (std::vector<std::string>{"join i1", "decline i2"}));
}

}  // namespace
}  // namespace mv::play
