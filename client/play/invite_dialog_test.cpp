/*
 * Drives the invite dialog through the client harness: each test mounts it, answers its pending
 * requests by hand and reads the rows, buttons and toasts that result. Advancing the screen moves
 * the clock, which sets off both the list refresh and the cooldown countdown. The parsing of the
 * wait from a message is also tested directly.
 */
#include "play/invite_dialog.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using ui::testing::containing;

// Builds a player as the online list's answer carries one. A missing in-game name is sent as an
// explicit null, while "unavailable" is left out altogether unless given.
Json online(const std::string& id, const std::string& discord, std::optional<std::string> ign = std::nullopt,
            std::optional<std::string> unavailable = std::nullopt) {
  Json p{{"id", id}, {"discordName", discord}, {"avatarUrl", nullptr}, {"isGameMaster", false}, {"tier", "B"},
         {"placementsRemaining", 0}};
  p["inGameName"] = ign ? Json(*ign) : Json();
  if (unavailable) p["unavailable"] = *unavailable;
  return p;
}

PartyMember member(const std::string& id) {
  PartyMember m;
  m.id = id;
  m.discordName = id;
  return m;
}

// Mounting already sends the first list request, so a test starts with one pending and must answer
// it through players() or fail() before any row exists.
struct Dialog : ClientHarness {
  explicit Dialog(std::vector<PartyMember> party = {member("u1")}) { screen.mount<InviteDialog>({std::move(party)}); }
  void players(Json list) {
    EXPECT_EQ(pending().path, "/players/online");
    respond(200, {{"players", std::move(list)}});
  }
  // Looks the button up afresh by the row's label, which is the in-game name or, without one, the
  // Discord name. It suits rows that hold one button, so not those of unavailable players.
  ui::testing::Element inviteButton(const std::string& name) {
    return screen.within(screen.getByRole("group", name)).getByRole("button");
  }
};

TEST(InviteDialog, CooldownSecondsFromTheServicesMessage) {
  // The less obvious cases: "5 minutes" is passed over because no "s" directly follows the digit,
  // and the twenty-digit number is too long to be taken, so it falls back to 60.
  const std::pair<const char*, int64_t> cases[] = {
      {"Slow down: try again in 30s", 30}, {"Too many invites", 60}, {"wait 5 minutes or 45s", 45},
      {"12 s then 7s", 7},                 {"", 60},                 {"99999999999999999999s", 60},
  };
  for (auto [message, secs] : cases) EXPECT_EQ(cooldownSecondsFrom(message), secs) << message;
}

TEST(InviteDialog, ListsWhoCanBeInvitedAndFilters) {
  Dialog d({member("u1"), member("u2")});
  EXPECT_TRUE(d.screen.queryByRole("dialog", "Invite to party"));
  EXPECT_TRUE(d.screen.queryByText("Loading…"));
  EXPECT_TRUE(d.screen.getByLabel("Search players").focused());
  EXPECT_TRUE(d.screen.queryByText("2/5 in your party"));
  // u2 is in the party as well as online, u4 has no in-game name and u5 is unavailable: one player
  // for each way a row can differ.
  d.players({online("u2", "already"), online("u3", "ada#1", "Ada"), online("u4", "bob#2"),
             online("u5", "cy#3", "Cy", "In a match")});
  EXPECT_FALSE(d.screen.queryByText(containing("already")));  // party members never appear
  EXPECT_EQ(d.inviteButton("Ada").text(), "Invite");
  EXPECT_TRUE(d.screen.queryByText("ada#1"));
  EXPECT_TRUE(d.screen.queryByText("In a match"));
  EXPECT_TRUE(d.screen.getByRole("group", "Cy").hasClass("mv-play-unavailable"));  // drawn at 55% opacity
  EXPECT_FALSE(d.screen.getByRole("group", "Ada").hasClass("mv-play-unavailable"));
  EXPECT_FALSE(d.screen.within(d.screen.getByRole("group", "Cy")).queryByRole("button"));
  // Upper case on purpose, as the search ignores case.
  d.screen.getByLabel("Search players").type("BOB");
  EXPECT_TRUE(d.screen.queryByRole("group", "bob#2"));
  EXPECT_FALSE(d.screen.queryByRole("group", "Ada"));
  d.screen.getByLabel("Search players").fill(" zed ");
  EXPECT_TRUE(d.screen.queryByText("Nobody online matches “zed”."));
  // "alread" would match u2's name, but party members are dropped before the search applies, so
  // nobody is found.
  d.screen.getByLabel("Search players").fill("alread");
  EXPECT_TRUE(d.screen.queryByText("Nobody online matches “alread”."));
  d.screen.getByLabel("Search players").clear();
  EXPECT_TRUE(d.screen.queryByRole("group", "Ada"));
}

TEST(InviteDialog, EmptyAndFailedLoadsAndTheRefresh) {
  Dialog d;
  d.fail(500, "INTERNAL", "The list is resting");
  EXPECT_TRUE(d.screen.getByText("The list is resting").hasClass("mv-play-invite-error"));  // the danger colour
  // One refresh interval later a new request is pending, and its success must replace the error.
  d.screen.advance(10000);
  d.players(Json::array());
  EXPECT_TRUE(d.screen.queryByText("Nobody else is online right now."));
  d.screen.advance(10000);
  d.players({online("u3", "ada#1", "Ada")});
  EXPECT_TRUE(d.screen.queryByRole("group", "Ada"));
}

TEST(InviteDialog, AnInviteStartsAMinuteLongCooldown) {
  Dialog d;
  d.players({online("u3", "ada#1", "Ada")});
  d.inviteButton("Ada").click();
  EXPECT_EQ(d.pending().path, "/party/invite");
  EXPECT_EQ(d.pending().body, (Json{{"userId", "u3"}}));
  // Until the answer arrives the button stays disabled, which prevents a second invite to the same
  // player.
  EXPECT_EQ(d.inviteButton("Ada").text(), "…");
  EXPECT_TRUE(d.inviteButton("Ada").disabled());
  d.respond(200, Json::object());
  EXPECT_EQ(d.toasts, std::vector<std::string>{"Invited Ada"});
  EXPECT_EQ(d.inviteButton("Ada").text(), "60s");
  EXPECT_TRUE(d.inviteButton("Ada").hasClass("mv-ghost"));
  // 60 s less 20.5 s leaves 39.5 s, shown as 40s. The refreshes that fall due meanwhile are not
  // answered, so the rows remain.
  d.screen.advance(20500);
  EXPECT_EQ(d.inviteButton("Ada").text(), "40s");
  // 60.5 s have now passed since the invite, just beyond the cooldown.
  d.screen.advance(40000);
  EXPECT_EQ(d.inviteButton("Ada").text(), "Invite");
  EXPECT_TRUE(d.inviteButton("Ada").hasClass("mv-primary"));
  EXPECT_FALSE(d.inviteButton("Ada").disabled());
}

TEST(InviteDialog, ARefusalForTooManyInvitesBlocksForTheNamedSeconds) {
  struct Case {
    int status;
    const char* message;
    const char* shown;
  };
  // A 429 with a time uses it, a 429 without one falls back to 60, and any other status starts no
  // cooldown. The toast carries the service's message in all three.
  const Case cases[] = {{429, "Slow down: try again in 30s", "30s"}, {429, "Slow down", "60s"}, {403, "Not your party", "Invite"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Dialog d;
    d.players({online("u3", "ada#1", "Ada")});
    d.inviteButton("Ada").click();
    d.fail(c.status, "X", c.message);
    EXPECT_EQ(d.inviteButton("Ada").text(), c.shown);
    EXPECT_EQ(d.toasts, std::vector<std::string>{c.message});
  }
}

TEST(InviteDialog, AUserInNoPartyCountsAsAPartyOfOne) {
  Dialog d(std::vector<PartyMember>{});
  EXPECT_TRUE(d.screen.queryByText("1/5 in your party"));
}

TEST(InviteDialog, AFullPartyDisablesEveryInvite) {
  Dialog d({member("u1"), member("a"), member("b"), member("c"), member("d")});
  EXPECT_TRUE(d.screen.queryByText("5/5 in your party — full"));
  // Both players could be invited otherwise, so only the party's size can be what disables their
  // buttons.
  d.players({online("u3", "ada#1", "Ada"), online("u4", "bob#2")});
  EXPECT_TRUE(d.inviteButton("Ada").disabled());
  EXPECT_TRUE(d.inviteButton("bob#2").disabled());
}

TEST(InviteDialog, ClosesByItsMarkOrEscape) {
  Dialog d;
  d.screen.getByRole("button", "Close").click();
  d.screen.press("Escape");
  EXPECT_EQ(d.calls, (std::vector<std::string>{"closeInviteDialog", "closeInviteDialog"}));
}

}  // namespace
}  // namespace mv::play
