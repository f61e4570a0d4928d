/*
 * Tests the disputes panel through what it shows and what it sends, on a faked service. The
 * builders make the JSON of a captain's report, a dispute and a match; the fixture mounts the
 * panel as the Game Master "gm1". A test either routes its answers beforehand, so they are there
 * when the panel asks, or leaves requests open and answers them one by one with respond() to look
 * at the states in between.
 */
#include "moderation/disputes_panel.h"

#include <gtest/gtest.h>

#include "moderation/game_master_for_tests.h"
#include "testing/client_harness.h"

namespace mv::moderation {
namespace {

using mv::testing::ClientHarness;

using namespace testing;
using ui::testing::containing;

// "Now" on the fake clock is 1'800'000'000'000 ms: 2027-01-15T08:00:00Z.
Json captainReport(int side, const char* winner, const char* name) {
  // side is the team that reports, winner the team it says won; the two are independent, so a side
  // can concede.
  return {{"reportingTeam", side}, {"claimedWinner", winner}, {"inGameName", name}, {"discordName", "d." + std::string(name)}};
}
Json dispute(const std::string& matchId, Json reports, const char* type = "PUG", const char* region = "eu") {
  // Opened one hour and played two hours before the fake clock's now, which is where "1h ago" and
  // "played 2h ago" in the tests come from.
  return {{"disputeId", "d-" + matchId}, {"matchId", matchId}, {"type", type}, {"region", region},
          {"openedAt", "2027-01-15T07:00:00Z"}, {"playedAt", "2027-01-15T06:00:00Z"},
          {"reason", "Team 1 reported TEAM1, team 2 reported TEAM2."}, {"reports", std::move(reports)}};
}
// The players' ids grow from the match id: for "m1", Alpha is "m1-a" and Delta "m1-d". A given me
// replaces Bravo's id, which puts the signed-in user on Team 1.
Json matchOf(const std::string& id, const std::string& me = "") {
  auto p = [](const std::string& pid, const char* name) {
    return Json{{"id", pid}, {"inGameName", name}, {"discordName", "d." + std::string(name)}, {"tier", "B1"}};
  };
  Json t1 = Json::array({p(id + "-a", "Alpha"), p(me.empty() ? id + "-b" : me, "Bravo")});
  Json t2 = Json::array({p(id + "-c", "Charlie"), p(id + "-d", "Delta")});
  return {{"id", id}, {"type", "PUG"}, {"region", "eu"}, {"state", "DISPUTED"}, {"captain1", id + "-a"},
          {"captain2", id + "-c"}, {"team1Tier", "B1"}, {"team2Tier", "B2"}, {"team1", t1}, {"team2", t2}};
}

struct Disputes : ClientHarness {
  // Without a list the panel's first request stays unanswered until the test calls respond().
  explicit Disputes(std::optional<Json> list = std::nullopt) {
    // Routed before the mount, because the panel asks for its list as it mounts.
    if (list) route("GET", "/mod/disputes", *list);
    screen.mount<DisputesPanel>({gameMaster("gm1"), actions.notify, actions.onView});
  }
  void pick(const std::string& reasonOrRow) { screen.getByRole("button", containing(reasonOrRow)).click(); }
};

TEST(DisputesPanel, LoadsTheListAndCountsWhatIsWaiting) {
  struct Case {
    int status;
    Json body;
    std::vector<const char*> shown;
    const char* toast;
  };
  // The refused load expects the same empty-list texts as the empty answer, plus the service's
  // message as a toast.
  const Case cases[] = {
      {200, Json::array({dispute("m1", Json::array()), dispute("m2", Json::array(), "SCRIM", "na")}),
       {"Open disputes", "2 waiting", "PUG", "SCRIM", "EU", "NA", "1h ago"}, ""},
      {200, Json::array(),
       {"Nothing waiting", "No disputes. They arrive when two captains report different results."}, ""},
      {403, ClientHarness::failure("FORBIDDEN", "Only Game Masters can do that"),
       {"Nothing waiting", "No disputes. They arrive when two captains report different results."},
       "Only Game Masters can do that"},
  };
  for (const Case& c : cases) {
    // A new panel for each case, since the list is loaded on mounting.
    Disputes d;
    EXPECT_TRUE(d.screen.queryByText("Loading…"));
    d.respond(c.status, c.body);
    // Looks for at least one match because some texts repeat: "1h ago" stands in both rows of the
    // first case.
    for (const char* text : c.shown) EXPECT_FALSE(d.screen.allByText(text).empty()) << text;
    EXPECT_EQ(d.lastToast(), c.toast);
    EXPECT_TRUE(d.screen.queryByText("Pick a dispute to see both claims."));
  }
}

TEST(DisputesPanel, ASideWithoutAReportReadsNeverReported) {
  // Only Team 2 reported, and it says Team 1 won. This shows that the claim is read from
  // claimedWinner and not taken from the reporting side, and that Team 1's missing report has its
  // own wording.
  Disputes d(Json::array({dispute("m1", Json::array({captainReport(2, "TEAM1", "Zed")}))}));
  d.pick("Team 1 reported");
  EXPECT_TRUE(d.screen.queryByText("PUG · EU · played 2h ago"));
  EXPECT_TRUE(d.screen.queryByRole("heading", "The two sides disagree"));
  EXPECT_TRUE(d.screen.queryByText("never reported"));
  EXPECT_TRUE(d.screen.queryByText("no report"));
  EXPECT_TRUE(d.screen.getByText("no report").hasClass("mv-mod-dim"));  // in the dim colour
  EXPECT_TRUE(d.screen.queryByText("Zed"));
  EXPECT_TRUE(d.screen.queryByText("claims Team 1 won"));
  EXPECT_TRUE(d.screen.queryByText("No rating has moved on this match. Your ruling is what applies it."));
}

TEST(DisputesPanel, SettleNeedsAWinnerAndANoteThatIsNotBlank) {
  Disputes d(Json::array({dispute("m1", Json::array({captainReport(1, "TEAM1", "Ann"), captainReport(2, "TEAM2", "Bo")}))}));
  d.pick("Team 1 reported");
  auto settle = [&] { return d.screen.getByRole("button", "Settle this match"); };
  struct Step {
    const char* winner;  // clicked first, when given
    const char* note;
    bool enabled;
    const char* tooltip;
  };
  // The steps run in order on one panel, so a winner picked in one step still counts in the next.
  // The fourth step's note is only spaces and must be treated like an empty one; the fifth
  // switches the winner and has a real note inside spaces.
  const Step steps[] = {
      {nullptr, "", false, "Pick a winner"},
      {nullptr, "Replay shows it", false, "Pick a winner"},
      {"Team 2 won", "", false, "A ruling needs a reason"},
      {"Team 2 won", "    ", false, "A ruling needs a reason"},
      {"Team 1 won", " Replay shows it ", true, ""},
  };
  for (const Step& s : steps) {
    // A null winner clicks nothing, which keeps the first two steps without a pick.
    if (s.winner) d.screen.getByRole("button", s.winner).click();
    d.screen.getByLabel("Ruling note").fill(s.note);
    EXPECT_EQ(settle().disabled(), !s.enabled) << s.note;
    EXPECT_EQ(settle().attr("title").value_or(""), s.tooltip) << s.note;
  }
  // The chosen winner is the primary button, the other the ghost one.
  EXPECT_TRUE(d.screen.getByRole("button", "Team 1 won").hasClass("mv-primary"));
  EXPECT_TRUE(d.screen.getByRole("button", "Team 2 won").hasClass("mv-ghost"));
}

TEST(DisputesPanel, ARulingIsSentTrimmedThenTheListIsLoadedAgainWithNothingSelected) {
  // No routes here: the list, the match, the ruling and the second list are each answered by hand,
  // in the order they are asked for.
  Disputes d;
  d.respond(200, Json::array({dispute("m1", Json::array({captainReport(1, "TEAM1", "Ann")}))}));
  d.pick("Team 1 reported");
  d.respond(200, matchOf("m1"));  // the match
  d.screen.getByRole("button", "Team 2 won").click();
  d.screen.getByLabel("Ruling note").type("  Bo admitted it  ");
  d.screen.getByRole("button", "Settle this match").click();
  // The ruling is still unanswered, so the winner and note are valid and only the busy flag
  // disables the button.
  EXPECT_TRUE(d.screen.getByRole("button", "Settle this match").disabled());  // busy
  auto sent = d.sent("POST", "/mod/disputes/m1/resolve");
  ASSERT_EQ(sent.size(), 1u);
  // The spaces typed around the note are gone from the body.
  EXPECT_EQ(sent[0].body, (Json{{"winner", "TEAM2"}, {"note", "Bo admitted it"}}));
  d.respond(200, Json::object());
  EXPECT_EQ(d.lastToast(), "Ruled for Team 2");
  EXPECT_TRUE(d.screen.queryByText("Pick a dispute to see both claims."));
  // The second load starts as soon as the ruling is accepted, before anything answers it.
  EXPECT_EQ(d.sent("GET", "/mod/disputes").size(), 2u);
  d.respond(200, Json::array());
  EXPECT_TRUE(d.screen.queryByText("Nothing waiting"));
}

TEST(DisputesPanel, ARefusedRulingKeepsTheWinnerAndTheNote) {
  Disputes d(Json::array({dispute("m1", Json::array())}));
  d.route("GET", "/match/m1", matchOf("m1"));
  // The refusal takes the failure path, where the panel's fields aren't cleared.
  d.route("POST", "/mod/disputes/m1/resolve", ClientHarness::failure("NOT_DISPUTED", "This match is not in dispute"), 409);
  d.pick("Team 1 reported");
  d.screen.getByRole("button", "Team 1 won").click();
  d.screen.getByLabel("Ruling note").type("Replay");
  d.screen.getByRole("button", "Settle this match").click();
  EXPECT_EQ(d.lastToast(), "This match is not in dispute");
  EXPECT_EQ(d.screen.getByLabel("Ruling note").value(), "Replay");
  EXPECT_TRUE(d.screen.getByRole("button", "Team 1 won").hasClass("mv-primary"));
  // Enabled again, so the busy flag was released after the failure and the same ruling can be sent
  // once more.
  EXPECT_FALSE(d.screen.getByRole("button", "Settle this match").disabled());
}

TEST(DisputesPanel, AnotherSelectionWhileAMatchLoadsNeverShowsTheFirstMatch) {
  Disputes d;
  Json one = dispute("m1", Json::array());
  Json two = dispute("m2", Json::array());
  // The builder gives every dispute the same reason; separate ones let each pick name its row.
  one["reason"] = "first disagreement";
  two["reason"] = "second disagreement";
  d.respond(200, Json::array({one, two}));
  d.pick("first disagreement");
  d.pick("second disagreement");
  // The second pick ended the first match's load, so this answer must not reach the panel.
  d.respond(200, matchOf("m1"));  // the first match's answer arrives late
  EXPECT_FALSE(d.screen.queryByText("VS"));
  EXPECT_FALSE(d.screen.queryByText(containing("Alpha")));
  d.respond(200, matchOf("m2"));
  EXPECT_TRUE(d.screen.queryByText("VS"));
  // Comes from the team2Tier that matchOf() sets.
  EXPECT_TRUE(d.screen.queryByText("avg B2"));
}

TEST(DisputesPanel, RostersMarkTheCaptainsAndTheGameMasterAndOpenProfiles) {
  Disputes d(Json::array({dispute("m1", Json::array())}));
  // "gm1" is the mounted Game Master's id, given here to Bravo, so Bravo's card is the one marked
  // "(you)".
  d.route("GET", "/match/m1", matchOf("m1", "gm1"));
  d.pick("Team 1 reported");
  // One captain on each side: Alpha and Charlie.
  EXPECT_EQ(d.screen.allByText("CAPTAIN").size(), 2u);
  EXPECT_TRUE(d.screen.queryByText("Bravo (you)"));
  EXPECT_TRUE(d.screen.queryByText("Team 1"));
  EXPECT_TRUE(d.screen.queryByText("Team 2"));
  d.screen.getByRole("button", containing("Delta")).click();
  ASSERT_EQ(d.viewed.size(), 1u);
  // The roster player is turned into profile JSON on the way to onView, and the id has to survive
  // that.
  EXPECT_EQ(d.viewed[0]["id"], "m1-d");
}

TEST(DisputesPanel, AMatchThatCannotBeReadShowsNoRostersAndAFailedOneSaysSo) {
  Disputes d(Json::array({dispute("m1", Json::array()), dispute("m2", Json::array())}));
  // Answered with success but lacking most of a match, so it can't be read as one: no rosters, and
  // no toast because the request itself didn't fail.
  d.route("GET", "/match/m1", Json{{"id", "m1"}, {"team1", Json::array()}});
  d.route("GET", "/match/m2", ClientHarness::failure("NOT_FOUND", "No such match"), 404);
  // Both rows carry the same reason, so they are told apart by their place in the list.
  d.screen.allByRole("button", containing("Team 1 reported"))[0].click();
  EXPECT_FALSE(d.screen.queryByText("VS"));
  EXPECT_TRUE(d.toasts.empty());
  d.screen.allByRole("button", containing("Team 1 reported"))[1].click();
  EXPECT_EQ(d.lastToast(), "No such match");
  // The ruling form doesn't depend on the match having loaded.
  EXPECT_TRUE(d.screen.queryByRole("button", "Settle this match"));
}

TEST(DisputesPanel, TheNoteIsCutTo500Characters) {
  Disputes d(Json::array({dispute("m1", Json::array())}));
  d.pick("Team 1 reported");
  auto note = d.screen.getByLabel("Ruling note");
  // 480 + 40 = 520 characters set in one go; the cut at 500 keeps all of the a's and the first 20
  // b's.
  note.node().value = std::string(480, 'a') + std::string(40, 'b');  // a paste
  note.fire("input");
  EXPECT_EQ(note.value(), std::string(480, 'a') + std::string(20, 'b'));
  // At the limit one more character makes 501 and is cut off again.
  note.type("c");
  EXPECT_EQ(note.value().size(), 500u);
}

}  // namespace
}  // namespace mv::moderation
