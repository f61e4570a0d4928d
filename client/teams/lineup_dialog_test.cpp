/*
 * Drives the lineup dialog inside a signed-in client with faked routes and a faked clock. The
 * Lineup fixture opens it by serving a pending lineup and pushing the event that announces it; the
 * tests then click rows and check the button, the request body and the countdown. The dialog
 * closes on a successful confirmation or a pushed expiry, and stays through a failure, Escape, a
 * backdrop click and a countdown at zero.
 */
#include "teams/lineup_dialog.h"

#include <gtest/gtest.h>

#include "teams/signed_in_for_tests.h"

namespace mv::teams {
namespace {

using namespace testing;
using ui::testing::containing;

// The fake clock starts at 2027-01-15T08:00:00Z.
Json pendingLineup(int starters, int members, const std::string& deadline = "2027-01-15T08:00:30Z") {
  // Ids and names are numbered from 1, and the first of them are the starters: (5, 7) makes u1 to
  // u5 starters and leaves u6 and u7 on the bench.
  Json roster = Json::array();
  for (int i = 1; i <= members; ++i)
    roster.push_back(member("u" + std::to_string(i), "P" + std::to_string(i), "member", i <= starters));
  return {{"requestId", "sr1"}, {"opponentTag", "OWL"}, {"roster", roster}, {"confirmDeadline", deadline}};
}

// Signed in; the service then says a lineup is due.
struct Lineup : SignedIn {
  explicit Lineup(const Json& lineup) {
    // Must be set before the push: the event carries just the request id, and the roster comes
    // from this answer.
    route("GET", "/scrims", {{"listings", Json::array()}, {"pendingLineup", lineup}});
    push({{"type", "scrim.lineup.required"}, {"requestId", "sr1"}});
  }
  ui::testing::Element row(const std::string& name) { return screen.getByRole("button", containing(name)); }
  // The label changes with the picks, so the pattern accepts both "Confirm the lineup" and "4/5
  // picked".
  ui::testing::Element confirmButton() { return screen.getByRole("button", std::regex("Confirm the lineup|picked")); }
};

TEST(LineupDialog, FiveStartersOpenReadyAndUnpickingOneAsksForOneMore) {
  Lineup l(pendingLineup(5, 7));
  auto dialog = l.screen.getByRole("dialog", "Confirm your lineup");
  EXPECT_EQ(l.layerOf(dialog).attr("data-layer"), "72");
  EXPECT_TRUE(l.screen.queryByText("Scrim vs OWL"));
  EXPECT_TRUE(l.screen.queryByText("Five of 7. Your starters are picked already — change them if you like."));
  EXPECT_FALSE(l.confirmButton().disabled());
  EXPECT_EQ(l.confirmButton().text(), "Confirm the lineup");
  // Full: the rows not picked are disabled and dimmed.
  EXPECT_TRUE(l.row("P6").disabled());
  EXPECT_TRUE(l.row("P6").hasClass("mv-teams-locked"));  // drawn at 45% opacity
  EXPECT_EQ(l.row("P1").attr("aria-pressed"), "true");
  // Four picks leave a place free, which unlocks the bench as well as P2.
  l.row("P2").click();
  EXPECT_EQ(l.confirmButton().text(), "4/5 picked");
  EXPECT_TRUE(l.confirmButton().disabled());
  EXPECT_EQ(l.confirmButton().attr("title"), "Pick 1 more");
  for (const char* n : {"P1", "P2", "P6", "P7"}) {
    EXPECT_FALSE(l.row(n).disabled()) << n;
    EXPECT_FALSE(l.row(n).hasClass("mv-teams-locked")) << n;
  }
}

TEST(LineupDialog, ConfirmingSendsThePicksInOrderAndClosesOnSuccess) {
  Lineup l(pendingLineup(5, 7));
  // u2 leaves the list and u7 joins at its end, which is the order the body is checked for.
  l.row("P2").click();
  l.row("P7").click();
  l.route("POST", "/scrims/requests/sr1/lineup", {{"error", "NOT_ENOUGH_ONLINE"}, {"message", "P7 is offline"}}, 409);
  l.confirmButton().click();
  EXPECT_EQ(l.lastSent("POST", "/scrims/requests/sr1/lineup").body,
            (Json{{"userIds", {"u1", "u3", "u4", "u5", "u7"}}}));
  // A failure keeps the dialog and the picks.
  EXPECT_TRUE(l.screen.queryByText("P7 is offline"));
  EXPECT_EQ(l.row("P7").attr("aria-pressed"), "true");
  EXPECT_FALSE(l.confirmButton().disabled());
  // Replaces the 409 answer, so the same picks now succeed.
  l.route("POST", "/scrims/requests/sr1/lineup", nullptr, 204);
  l.confirmButton().click();
  EXPECT_FALSE(l.screen.queryByRole("dialog"));
}

TEST(LineupDialog, RowsWaitWhileAConfirmationRuns) {
  Lineup l(pendingLineup(5, 6));
  l.confirmButton().click();  // left unanswered
  EXPECT_TRUE(l.confirmButton().disabled());
  // P1 is picked and would normally be clickable; it is the running request that disables it.
  EXPECT_TRUE(l.row("P1").disabled());
  l.screen.press("Escape");  // no way out but confirming or the root dropping it
  EXPECT_TRUE(l.screen.queryByRole("dialog"));
}

TEST(LineupDialog, TheCountdownTurnsToDangerAtTenAndStaysAtZeroUntilExpiry) {
  // Eleven seconds after the clock's start, one above the limit where the urgent class begins.
  Lineup l(pendingLineup(5, 5, "2027-01-15T08:00:11Z"));
  auto seconds = [&] { return l.screen.getByRole("timer"); };
  EXPECT_EQ(seconds().text(), "11");
  EXPECT_FALSE(seconds().hasClass("mv-teams-urgent"));  // the accent colour
  l.screen.advance(1000);
  EXPECT_EQ(seconds().text(), "10");
  EXPECT_TRUE(seconds().hasClass("mv-teams-urgent"));  // the danger colour
  // Ten seconds past the deadline, where the count must hold at 0 rather than go negative.
  l.screen.advance(20000);
  EXPECT_EQ(seconds().text(), "0");
  EXPECT_TRUE(l.screen.queryByRole("dialog"));
  l.push({{"type", "scrim.lineup.expired"}, {"requestId", "sr1"}});
  EXPECT_FALSE(l.screen.queryByRole("dialog"));
  EXPECT_TRUE(l.screen.queryByText("The scrim was dropped — nobody confirmed a lineup"));
}

TEST(LineupDialog, BackdropClicksDoNothing) {
  // Three starters for a team of five leave two places, hence the tooltip below.
  Lineup l(pendingLineup(3, 5));
  l.layerOf(l.screen.getByRole("dialog")).click();
  EXPECT_TRUE(l.screen.queryByRole("dialog"));
  EXPECT_EQ(l.confirmButton().text(), "3/5 picked");
  EXPECT_EQ(l.confirmButton().attr("title"), "Pick 2 more");
}

}  // namespace
}  // namespace mv::teams
