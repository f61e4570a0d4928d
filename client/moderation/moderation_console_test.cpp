/*
 * Tests the console's tab row and what becomes of its panels, first mounted alone and then under
 * the application root. The first test switches tabs on a lone console with routed answers. The
 * others sign a Game Master in through the root, to see what happens to the console when a profile
 * takes its place and when the player stops being a Game Master.
 */
#include "moderation/moderation_console.h"

#include <gtest/gtest.h>

#include "app/root_screen_for_tests.h"
#include "moderation/game_master_for_tests.h"
#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;

using namespace testing;
using ui::testing::containing;

// Without reports both sides read as never reported, which is enough for a row to pick.
Json aDispute() {
  return {{"disputeId", "d1"}, {"matchId", "m1"}, {"type", "PUG"}, {"region", "eu"}, {"openedAt", "2027-01-15T07:00:00Z"},
          {"playedAt", "2027-01-15T06:00:00Z"}, {"reason", "Team 1 reported TEAM1, team 2 reported TEAM2."},
          {"reports", Json::array()}};
}
// The ids matter to the profile test: Charlie is "p2", on Team 2.
Json aMatch() {
  return {{"id", "m1"}, {"type", "PUG"}, {"region", "eu"}, {"state", "DISPUTED"}, {"captain1", "p1"}, {"captain2", "p2"},
          {"team1", Json::array({{{"id", "p1"}, {"inGameName", "Alpha"}}})},
          {"team2", Json::array({{{"id", "p2"}, {"inGameName", "Charlie"}}})}};
}

TEST(ModerationConsole, SixTabsWithDisputesFirstAndOnlyTheChosenPanelLoads) {
  ClientHarness c;
  c.route("GET", "/mod/disputes", Json::array({aDispute()}));
  c.route("GET", "/match/m1", aMatch());
  c.route("GET", "/mod/reports", Json{{"players", Json::array()}});
  c.screen.mount<ModerationConsole>({gameMaster(), c.actions.notify, c.actions.onView});
  std::vector<std::string> labels;
  for (auto& tab : c.screen.allByRole("tab")) labels.push_back(tab.text());
  // The tabs stand in the order of the console's own table.
  EXPECT_EQ(labels, (std::vector<std::string>{"Disputes", "Reports", "Players", "Matches", "Teams", "Audit"}));
  auto disputes = c.screen.getByRole("tab", "Disputes");
  EXPECT_EQ(disputes.attr("aria-selected"), "true");
  EXPECT_TRUE(disputes.hasClass("mv-on"));
  EXPECT_FALSE(c.screen.getByRole("tab", "Reports").hasClass("mv-on"));

  c.screen.getByRole("button", containing("Team 1 reported")).click();
  // Selects a dispute and leaves a note unfinished, so there is something that could wrongly be
  // carried over to the next Disputes panel.
  c.screen.getByLabel("Ruling note").type("half typed");
  c.screen.getByRole("tab", "Reports").click();
  EXPECT_EQ(c.screen.getByRole("tab", "Reports").attr("aria-selected"), "true");
  EXPECT_TRUE(c.screen.queryByText("Open reports"));
  EXPECT_FALSE(c.screen.queryByText("Open disputes"));
  // Back on Disputes: a new panel, loaded again, with nothing selected or typed.
  c.screen.getByRole("tab", "Disputes").click();
  // The panel loads its list once on mounting, so two requests mean it was built twice.
  EXPECT_EQ(c.sent("GET", "/mod/disputes").size(), 2u);
  EXPECT_TRUE(c.screen.queryByText("Pick a dispute to see both claims."));
  EXPECT_FALSE(c.screen.queryByLabel("Ruling note"));
  // Only one panel's list was asked for at a time.
  EXPECT_TRUE(c.sent("GET", "/mod/users?q=").empty());
}

// The console under the root, for a signed-in Game Master.
struct GameMasterRoot : app::RootScreen {
  // The routes are set before mount(), so signing in and the later visit to Disputes find their
  // answers ready.
  GameMasterRoot() {
    routeSignedIn({{"userId", "gm1"}, {"discordName", "gm.mira"}, {"inGameName", "Mira"}, {"isGameMaster", true},
                   {"role", "game_master"}, {"party", {{"partyId", "p"}, {"members", Json::array()}}}},
                  "p");
    route("GET", "/mod/disputes", Json::array({aDispute()}));
    route("GET", "/match/m1", aMatch());
    mount();
    screen.getByRole("button", "Yes").click();
    socket();
  }
};

TEST(ModerationConsole, AProfileOpenedFromARosterReturnsToDisputesWithNothingSelected) {
  GameMasterRoot r;
  r.screen.getByRole("button", "Manage").click();
  r.screen.getByRole("tab", "Reports").click();
  // Ends on Disputes after a visit to Reports, so the profile is opened from a panel that a tab
  // click built.
  r.screen.getByRole("tab", "Disputes").click();
  r.screen.getByRole("button", containing("Team 1 reported")).click();
  r.screen.getByRole("button", containing("Charlie")).click();
  // The id of the roster card that was clicked arrives in the root's state.
  EXPECT_EQ(r.root->state().viewedPlayer->value("id", ""), "p2");
  EXPECT_FALSE(r.screen.queryByRole("tablist"));  // the profile shows in its place
  // Coming back builds a new console, whose tab starts at Disputes and whose panel has no
  // selection.
  r.root->actions().chooseTab(session::Tab::Manage);
  r.screen.settle();
  EXPECT_EQ(r.screen.getByRole("tab", "Disputes").attr("aria-selected"), "true");
  EXPECT_TRUE(r.screen.queryByText("Pick a dispute to see both claims."));
}

TEST(ModerationConsole, TheConsoleGoesWhenTheGameMasterFlagDoes) {
  GameMasterRoot r;
  r.screen.getByRole("button", "Manage").click();
  EXPECT_TRUE(r.screen.queryByRole("tablist"));
  Json plain{{"userId", "gm1"}, {"discordName", "gm.mira"}, {"isGameMaster", false},
             {"party", {{"partyId", "p"}, {"members", Json::array()}}}};
  // Replaces the signed-in answer before the refresh asks for it; the same player now comes back
  // with the flag off.
  r.route("GET", "/me", plain);
  r.root->actions().refreshPlayer();
  r.screen.settle();
  // The tabs go without any click, and a notice stands in their place.
  EXPECT_FALSE(r.screen.queryByRole("tablist"));
  EXPECT_TRUE(r.screen.queryByText("Game Masters only"));
  EXPECT_TRUE(r.screen.queryByText("Disputes, reports and the rest are settled by a Game Master."));
}

}  // namespace
}  // namespace mv::moderation
