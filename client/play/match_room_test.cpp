/*
 * Drives the match screen from outside: each test opens a room for a chosen user, answers the
 * requests it makes, pushes service events and checks what is shown, sent and reported to the app.
 * The Room fixture does the opening, so a test body starts after the first match answer has been
 * taken in. Requests stay pending until a test answers or fails them, which lets the checks look
 * at the screen before, during and after a call. In the test match u1 and u6 are the captains; u2
 * and u3 play on side 1, u7 and u8 on side 2.
 */
#include "play/match_room.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "play/match_for_tests.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using testing::tenPlayerMatch;
using ui::testing::containing;

// The names follow from the id so that they line up with the rosters: "u7" becomes "player7" and
// "P7". The id must not be empty, since substr(1) would throw.
SelfPlayer user(const std::string& id) {
  SelfPlayer p;
  p.id = id;
  p.discordName = "player" + id.substr(1);
  p.inGameName = "P" + id.substr(1);
  return p;
}

// Builds on the client harness, which records toasts, calls to the app and viewed profiles. Each
// instance is a fresh client with one open room.
struct Room : ClientHarness {
  // Opens the room of m1 for a user; the opening getMatch answers with these fields.
  explicit Room(const std::string& userId = "u1", Json answer = {{"state", "PARTY_UP"}}, const std::string& type = "PUG",
                std::optional<std::string> partyUpDeadline = std::nullopt) {
    match = tenPlayerMatch("m1", type);
    match.partyUpDeadline = partyUpDeadline;
    // The chat loads its messages by itself. Fixed answers for its channels keep those requests
    // out of the way, so pending() means the room's own request.
    for (const char* channel : {"match:m1:t1", "match:m1:t2", "match:m1"})
      screen.fakes.http.route("GET", std::string("/chat/") + channel, 200, R"({"messages":[]})");
    screen.mount<MatchRoom>({match, user(userId)});
    socket();
    // Checked before answering, so a room that asked for something else first fails here and not
    // in a later step.
    EXPECT_EQ(pending().path, "/match/m1");
    // A case gives just the fields it cares about; id, type and both teams are filled in on top,
    // so each answer is a complete match.
    Json full = answer;
    full["id"] = "m1";
    full["type"] = type;
    full["team1"] = testing::tenPlayerSide(1);
    full["team2"] = testing::tenPlayerSide(2);
    respond(200, full);
  }
  // Events go to m1 unless the test names another match, which is how the filter on match ids is
  // tested. The qualified call reaches the harness's own push and not this one again.
  void push(Json e) {
    if (!e.contains("matchId")) e["matchId"] = "m1";
    ClientHarness::push(e);
  }
  // Looks for a heading by role. This matters for "Join the lobby", which also stands as plain
  // text inside the lobby panel.
  bool shows(const std::string& title) { return screen.queryByRole("heading", title).has_value(); }
  MatchRecord match;
};

// A running step with empty lists and no deadline; keys in extra replace or add to these. The step
// counts from zero, so 0 is shown as "Step 1".
Json vetoOf(int team, const std::string& action, int step, Json extra = Json::object()) {
  Json v{{"stepNo", step}, {"team", team}, {"action", action}, {"choices", Json::array()}, {"votes", Json::array()},
         {"history", Json::array()}};
  v.update(extra);
  return v;
}

// Covers both rules: in a PUG each player may report, in a scrim just the captains. For those who
// may not, the tag and the other line take the place of the buttons.
TEST(MatchRoom, WhoSeesTheReportButtons) {
  struct Case {
    const char* name;
    std::string userId, type;
    bool buttons;
  };
  const Case cases[] = {
      {"PUG captain", "u1", "PUG", true},      {"PUG player side 1", "u2", "PUG", true},
      {"PUG player side 2", "u8", "PUG", true}, {"scrim captain side 2", "u6", "SCRIM", true},
      {"scrim player", "u3", "SCRIM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room r(c.userId, {{"state", "LIVE"}}, c.type);
    EXPECT_TRUE(r.shows("Match in progress"));
    EXPECT_EQ(r.screen.queryByRole("button", "We won").has_value(), c.buttons);
    EXPECT_EQ(r.screen.queryByRole("button", "We lost").has_value(), c.buttons);
    EXPECT_EQ(r.screen.queryByText("Captain reports").has_value(), !c.buttons);
    EXPECT_TRUE(r.screen.queryByText(c.buttons ? "When it ends, report the result below."
                                               : "Your captain reports the result when the match ends."));
  }
}

// The four pairs of side and button. A win for side 2 and a loss for side 1 both send TEAM2, so
// mixing up either half of the comparison breaks some of the cases.
TEST(MatchRoom, TheWinnerSentFollowsTheSideAndTheButton) {
  struct Case {
    std::string userId;
    const char* button;
    const char* winner;
  };
  const Case cases[] = {{"u8", "We won", "TEAM2"}, {"u2", "We lost", "TEAM2"}, {"u2", "We won", "TEAM1"},
                        {"u8", "We lost", "TEAM1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userId + " " + c.button);
    Room r(c.userId, {{"state", "LIVE"}});
    r.screen.getByRole("button", c.button).click();
    EXPECT_EQ(r.pending().method, "POST");
    EXPECT_EQ(r.pending().path, "/match/m1/report");
    EXPECT_EQ(r.pending().body, (Json{{"winner", c.winner}}));
    // The report has not been answered yet at this point, which shows that the waiting view does
    // not depend on the service.
    EXPECT_TRUE(r.shows("Waiting for the other side"));  // at once
  }
}

// Three rooms: a full round of reporting and cancelling, a refused report, and a scrim player who
// may do neither.
TEST(MatchRoom, AReportReleasesAndCanBeCancelledAndAFailedOneIsUndone) {
  {
    Room r("u2", {{"state", "LIVE"}});
    r.screen.getByRole("button", "We won").click();
    EXPECT_TRUE(r.screen.queryByText("You reported a win. Awaiting the other side's report."));
    // The waiting text is already up but the app has not been told: release comes with the
    // service's answer, on the next lines.
    EXPECT_TRUE(r.calls.empty());
    r.respond(200, Json::object());
    EXPECT_EQ(r.calls, std::vector<std::string>{"released"});
    EXPECT_TRUE(r.screen.getByText("WIN").hasClass("mv-play-win"));  // the ok colour
    r.screen.getByRole("button", "Cancel report").click();
    EXPECT_EQ(r.pending().method, "DELETE");
    r.fail(500, "X", "Too late to take it back");
    EXPECT_EQ(r.toasts, std::vector<std::string>{"Too late to take it back"});
    // A refused cancel leaves the report standing, and the button is there to be tried again.
    EXPECT_TRUE(r.shows("Waiting for the other side"));
    r.screen.getByRole("button", "Cancel report").click();
    r.respond(204, Json());
    EXPECT_TRUE(r.shows("Match in progress"));
  }
  {
    Room r("u2", {{"state", "LIVE"}});
    r.screen.getByRole("button", "We lost").click();
    r.fail(409, "MATCH_NOT_LIVE", "Results can be reported once the match is live");
    // The refusal undoes the early switch to the waiting view, brings the buttons back and does
    // not release the user.
    EXPECT_TRUE(r.shows("Match in progress"));
    EXPECT_TRUE(r.screen.queryByRole("button", "We lost"));
    EXPECT_EQ(r.toasts, std::vector<std::string>{"Results can be reported once the match is live"});
    EXPECT_TRUE(r.calls.empty());
  }
  {  // a scrim player never sees "Cancel report"
    // The side's report is known here, so the missing button is due to the user not being the
    // captain.
    Room r("u3", {{"state", "REPORTED"}, {"myReport", "TEAM1"}}, "SCRIM");
    EXPECT_TRUE(r.shows("Waiting for the other side"));
    EXPECT_FALSE(r.screen.queryByRole("button", "Cancel report"));
  }
}

// Each row is one opening answer with the title it must lead to, and whether the user is released
// at once. A report by the user's own side releases, also when the match is in dispute; a
// completed match does not.
TEST(MatchRoom, OpeningFollowsTheServicesState) {
  struct Case {
    const char* name;
    std::string userId;
    Json answer;
    const char* title;
    bool released;
  };
  const Case cases[] = {
      {"party up without a code", "u1", {{"state", "PARTY_UP"}}, "Setting up the lobby", false},
      {"party up with a code", "u1", {{"state", "PARTY_UP"}, {"lobbyCode", "ABC"}, {"lobbyHostId", "u3"}}, "Join the lobby",
       false},
      {"live", "u1", {{"state", "LIVE"}}, "Match in progress", false},
      {"reported by my side", "u8", {{"state", "REPORTED"}, {"myReport", "TEAM2"}}, "Waiting for the other side", true},
      // Only the other side has reported: the user can still report.
      {"reported by the other side", "u8", {{"state", "REPORTED"}}, "Match in progress", false},
      {"disputed", "u1", {{"state", "DISPUTED"}, {"myReport", "TEAM1"}}, "In dispute", true},
      {"completed, side 2 won", "u8", {{"state", "COMPLETED"}, {"result", "TEAM2"}}, "Victory", false},
      {"completed, side 1 won", "u8", {{"state", "COMPLETED"}, {"result", "TEAM1"}}, "Defeat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room r(c.userId, c.answer);
    EXPECT_TRUE(r.shows(c.title)) << r.screen.dump();
    // Nothing has been clicked or pushed, so a recorded call can come just from the opening
    // itself.
    EXPECT_EQ(!r.calls.empty(), c.released);
  }
  Room reported("u8", {{"state", "REPORTED"}});
  EXPECT_TRUE(reported.screen.queryByRole("button", "We won"));
  Room completed("u8", {{"state", "COMPLETED"}, {"result", "TEAM2"}});
  // An answer to the opening request brings no tier change, so the general rank line is expected
  // here.
  EXPECT_TRUE(completed.screen.queryByText("Both captains agree. Your rank has been updated."));
}

// Calls the function directly for each branch, then goes through a "match.resolved" event to show
// that the room passes the tiers on.
TEST(MatchRoom, ResultLineByTierChange) {
  GameConfig config = defaultGameConfig();
  struct Case {
    std::optional<std::string> before, after;
    int64_t placements;
    const char* line;
  };
  // The pair B+ and A- checks the direction of the comparison, and the counts 2 and 1 check plural
  // and singular. The row with a tier before but none after must say nothing about rank.
  const Case cases[] = {
      {"B", "B+", 0, "Both captains agree. Promoted to B+."},
      {"A-", "B+", 0, "Both captains agree. Demoted to B+."},
      {std::nullopt, "B", 0, "Both captains agree. Placements complete — you are B."},
      {std::nullopt, std::nullopt, 2, "Both captains agree. 2 placement matches to go before you are ranked."},
      {std::nullopt, std::nullopt, 1, "Both captains agree. 1 placement match to go before you are ranked."},
      {"B", std::nullopt, 0, "Both captains agree."},
      {"B", "B", 0, "Both captains agree. You are still B."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(resultLine(config, Resolution{c.before, c.after, c.placements}), c.line);
  }
  EXPECT_EQ(resultLine(config, std::nullopt), "Both captains agree. Your rank has been updated.");

  Room r("u8", {{"state", "LIVE"}});
  r.push({{"type", "match.resolved"}, {"result", "TEAM2"}, {"tierBefore", "B"}, {"tierAfter", "B+"}});
  EXPECT_TRUE(r.shows("Victory"));
  EXPECT_TRUE(r.screen.queryByText("Both captains agree. Promoted to B+."));
  EXPECT_EQ(r.calls, std::vector<std::string>{"released"});
  // The event names just the winner. The user won, so the other captain's report is worked out as
  // a loss.
  EXPECT_TRUE(r.screen.getByText("LOSS").hasClass("mv-play-loss"));  // their report, in the danger colour
  r.screen.getByRole("button", "Back to lobby").click();
  EXPECT_EQ(r.calls.back(), "finished");

  Room scrim("u1", {{"state", "LIVE"}}, "SCRIM");
  // No tiers are sent and the user is on the losing side; the scrim text appears in place of any
  // rank line.
  scrim.push({{"type", "match.resolved"}, {"result", "TEAM2"}});
  EXPECT_TRUE(scrim.shows("Defeat"));
  EXPECT_TRUE(scrim.screen.queryByText("Both captains agree. Scrims are unrated — no rank change."));
}

// Follows one room through a ban by the user's team, a ban by the other team and a side vote, with
// the panel replaced by each push.
TEST(MatchRoom, VetoStepsAsEachSideSeesThem) {
  Room r("u1", {{"state", "VETO"}});
  // Opening in the veto state leads to a second request, for the steps. The panel cannot appear
  // before it is answered.
  EXPECT_EQ(r.pending().path, "/match/m1/veto");
  int64_t deadline = r.now() + 12000;
  // Five maps can still be chosen and one is banned, six in all. Metro has two votes, one of them
  // the user's, so it must show both the count and the pressed state.
  r.respond(200, vetoOf(1, "BAN", 0,
                        {{"deadline", ClientHarness::iso(deadline)},
                         {"choices", {"city-cat", "metro", "provence", "dragon-road", "cross-port"}},
                         {"votes", {{{"userId", "u1"}, {"value", "metro"}}, {{"userId", "u2"}, {"value", "metro"}},
                                    {{"userId", "u3"}, {"value", "city-cat"}}}},
                         {"history", {{{"action", "BAN"}, {"value", "3rd-supply-base"}}}}}));
  EXPECT_TRUE(r.shows("Choosing the map"));
  EXPECT_TRUE(r.screen.queryByText("Map veto · Step 1"));
  EXPECT_TRUE(r.screen.getByText("Your team bans").hasClass("mv-play-acting"));  // the accent colour
  auto metro = r.screen.getByRole("button", containing("Metro"));
  EXPECT_TRUE(r.screen.within(metro).queryByText("2"));
  EXPECT_TRUE(metro.hasClass("mv-on"));
  EXPECT_FALSE(metro.disabled());
  // A banned map stays in the list but is not among the choices, so it cannot be pressed.
  EXPECT_TRUE(r.screen.getByRole("button", containing("3rd Supply Base")).disabled());
  EXPECT_TRUE(r.screen.queryByText("Most votes wins. If nobody votes, it is decided at random."));
  EXPECT_EQ(r.screen.getByRole("timer").text(), "12s");
  EXPECT_FALSE(r.screen.getByRole("timer").hasClass("mv-play-urgent"));  // the text colour
  // Of the 12 seconds, 7 pass, leaving 5. No event arrives meanwhile, so the new text shows that
  // the room's own timer redraws the panel.
  r.screen.advance(7000);
  EXPECT_EQ(r.screen.getByRole("timer").text(), "5s");
  EXPECT_TRUE(r.screen.getByRole("timer").hasClass("mv-play-urgent"));  // the danger colour
  r.screen.getByRole("button", containing("Provence")).click();
  EXPECT_EQ(r.pending().path, "/match/m1/veto/vote");
  EXPECT_EQ(r.pending().body, (Json{{"value", "provence"}}));
  r.fail(409, "STEP_OVER", "That step is over");
  EXPECT_EQ(r.toasts, std::vector<std::string>{"That step is over"});

  // The other side's ban: every map shown, the struck one marked, nothing to press.
  r.push({{"type", "match.veto"},
          {"veto", vetoOf(2, "BAN", 1,
                          {{"choices", {"city-cat", "provence"}},
                           {"votes", {{{"userId", "u7"}, {"value", "provence"}}}},
                           {"history", {{{"action", "BAN"}, {"value", "3rd-supply-base"}}, {{"action", "BAN"}, {"value", "metro"}}}}})}});
  EXPECT_TRUE(r.screen.queryByText("Map veto · Step 2"));
  EXPECT_FALSE(r.screen.getByText("They are banning").hasClass("mv-play-acting"));  // the muted colour
  auto maps = r.screen.within(r.screen.getByRole("group", "Maps")).allByRole("button");
  // The step has just two choices, yet all six maps are there: the list comes from the
  // configuration and not from the step.
  EXPECT_EQ(maps.size(), 6u);
  for (auto& m : maps) EXPECT_TRUE(m.disabled());
  EXPECT_TRUE(r.screen.within(r.screen.getByRole("button", containing("Metro"))).queryByText("banned"));
  EXPECT_TRUE(r.screen.within(r.screen.getByRole("button", containing("Provence"))).queryByText("1"));
  EXPECT_TRUE(r.screen.queryByText("Nothing to do — the other team is choosing."));
  EXPECT_EQ(r.screen.getByRole("timer").text(), "0s");  // no deadline

  // The side vote: the choices as sent, in two columns.
  r.push({{"type", "match.veto"}, {"veto", vetoOf(1, "SIDE", 4, {{"choices", {"attack", "defence"}}})}});
  EXPECT_TRUE(r.screen.queryByText("Starting side · Step 5"));
  EXPECT_TRUE(r.shows("Choosing the map"));
  EXPECT_TRUE(r.screen.queryByText("Your team picks the side"));
  r.screen.getByRole("button", "defence").click();
  EXPECT_EQ(r.pending().body, (Json{{"value", "defence"}}));

  // Another match's events change nothing.
  r.push({{"type", "match.state"}, {"matchId", "m2"}, {"state", "LIVE"}});
  // Had this been taken, the panel would read "Step 8" for the other team; the text below must
  // still be that of step 5.
  r.push({{"type", "match.veto"}, {"matchId", "m2"}, {"veto", vetoOf(2, "SIDE", 7)}});
  EXPECT_TRUE(r.screen.queryByText("Starting side · Step 5"));
}

// A null step number means that no step is running. The title still follows the match state, but
// there is no panel under it.
TEST(MatchRoom, AVetoWithNoRunningStepLeavesThePanelOut) {
  Room r("u1", {{"state", "VETO"}});
  r.respond(200, {{"stepNo", nullptr}});
  EXPECT_TRUE(r.shows("Choosing the map"));
  EXPECT_FALSE(r.screen.queryByText(containing("Step")));
}

// Goes through the lobby from the host's view: blank input, a refused code, the code arriving by
// event, and copying with and without a working clipboard.
TEST(MatchRoom, TheHostPostsTheTrimmedCodeAndEveryoneCopiesIt) {
  Room r("u1");
  r.push({{"type", "match.lobby"}, {"hostId", "u1"}, {"code", ""}});
  EXPECT_TRUE(r.screen.queryByText("You are hosting"));
  auto input = r.screen.getByLabel("Invite code");
  EXPECT_TRUE(input.focused());
  // Spaces alone count as empty. Both ways of sending are tried, Enter and the button, and neither
  // may leave a request behind.
  input.type("   ");
  input.press("Enter");
  r.screen.getByRole("button", "Post code").click();
  EXPECT_EQ(r.screen.fakes.http.pendingCount(), 0u);
  input.fill("  XK-42 ");
  input.press("Enter");
  EXPECT_EQ(r.pending().path, "/match/m1/lobby");
  EXPECT_EQ(r.pending().body, (Json{{"code", "XK-42"}}));
  EXPECT_TRUE(r.screen.getByRole("button", "Post code").disabled());
  r.fail(403, "NOT_LOBBY_HOST", "Only the lobby host posts the invite code");
  EXPECT_EQ(r.toasts, std::vector<std::string>{"Only the lobby host posts the invite code"});
  // The request carried the trimmed code, but the field keeps what was typed, spaces included, so
  // the host can correct it.
  EXPECT_EQ(r.screen.getByLabel("Invite code").value(), "  XK-42 ");
  EXPECT_FALSE(r.screen.getByRole("button", "Post code").disabled());

  r.push({{"type", "match.lobby"}, {"hostId", "u1"}, {"code", "XK-42"}});
  EXPECT_EQ(r.pending().path, "/match/m1");  // the start time is read again
  // 95000 ms is 95 seconds, shown as 1:35. This deadline replaces the one fixed when the room
  // opened.
  r.respond(200, {{"state", "PARTY_UP"}, {"partyUpDeadline", ClientHarness::iso(r.now() + 95000)}});
  EXPECT_TRUE(r.shows("Join the lobby"));
  EXPECT_TRUE(r.screen.queryByText("Use the invite code above to get into the custom lobby. Match starts in 1:35"));
  r.screen.getByRole("button", "Copy").click();
  EXPECT_EQ(r.screen.fakes.page.copied, std::vector<std::string>{"XK-42"});
  EXPECT_EQ(r.toasts.back(), "Invite code copied");
  r.screen.fakes.page.clipboardWorks = false;
  r.screen.getByRole("button", "Copy").click();
  EXPECT_EQ(r.toasts.back(), "Could not copy it — select the code and copy it by hand");
}

// The room opened during the veto, before a map existed; the lobby still names the map and the
// side, for the host and the others, before and after the code.
TEST(MatchRoom, TheLobbyNamesTheMapAndTheSideTheVetoLeft) {
  // A side step in the history, one of the two places a finished veto may name the starting side;
  // the second case uses the other.
  const Json sideDecided = {{"action", "SIDE"}, {"value", "attack"}};
  struct Case {
    const char* name;
    std::string userId;
    Json lastVeto;
    const char* beforeCode;
  };
  const Case cases[] = {
      {"host, side in the history", "u1",
       {{"stepNo", nullptr}, {"mapId", "metro"}, {"history", {{{"action", "BAN"}, {"value", "provence"}}, sideDecided}}},
       "Custom lobby · Metro · attack"},
      {"player, side named outright", "u7",
       {{"stepNo", nullptr}, {"mapId", "metro"}, {"startingSide", "attack"}, {"history", Json::array()}},
       "Custom lobby · Metro · attack"},
      // A last step that names nothing: the lobby learns both from the match once the code is up.
      {"player, veto names nothing", "u7", {{"stepNo", nullptr}, {"history", Json::array()}}, "Custom lobby"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Room r(c.userId, {{"state", "VETO"}});
    r.respond(200, vetoOf(1, "SIDE", 4, {{"choices", {"attack", "defence"}}}));
    // The null step number ends the veto. What it names must be kept from here on, because the
    // next two events say nothing of map or side.
    r.push({{"type", "match.veto"}, {"veto", c.lastVeto}});
    r.push({{"type", "match.state"}, {"state", "PARTY_UP"}});
    r.push({{"type", "match.lobby"}, {"hostId", "u1"}, {"code", ""}});
    EXPECT_TRUE(r.screen.queryByText(c.userId == "u1" ? "You are hosting" : "Waiting for the lobby"));
    EXPECT_TRUE(r.screen.queryByText(c.beforeCode)) << r.screen.text();
    r.push({{"type", "match.lobby"}, {"hostId", "u1"}, {"code", "XK-42"}});
    ASSERT_EQ(r.pending().path, "/match/m1");
    // The answer after the code names both. In the third case it is the first message to do so; in
    // the others it must agree with what is already shown.
    r.respond(200, {{"state", "PARTY_UP"}, {"lobbyHostId", "u1"}, {"lobbyCode", "XK-42"}, {"mapId", "metro"},
                    {"startingSide", "attack"}, {"partyUpDeadline", ClientHarness::iso(r.now() + 95000)}});
    EXPECT_TRUE(r.shows("Join the lobby"));
    EXPECT_TRUE(r.screen.queryByText("Custom lobby · Metro · attack")) << r.screen.text();
  }
}

// The first host is on the roster, so "u7" is shown as P7. The second is in neither team, and the
// old name must go and not be left standing.
TEST(MatchRoom, WaitingForSomebodyElsesLobby) {
  Room r("u2", {{"state", "PARTY_UP"}, {"lobbyHostId", "u7"}});
  EXPECT_TRUE(r.screen.queryByText("Waiting for the lobby"));
  EXPECT_TRUE(r.screen.queryByText("P7 is creating it. If they do not, somebody else is asked."));
  r.push({{"type", "match.lobby"}, {"hostId", "stranger"}, {"code", ""}});
  EXPECT_TRUE(r.screen.queryByText("Somebody is being asked to create it."));
}

// The deadline comes from the match given to the room, as the opening answer has none. The clock
// stops at zero; the exact text matches just the clock itself, not the sentence that contains the
// same time.
TEST(MatchRoom, APassedStartDeadlineShowsZero) {
  Room r("u2", {{"state", "PARTY_UP"}, {"lobbyCode", "C0DE"}, {"lobbyHostId", "u1"}}, "PUG",
         ClientHarness::iso(1'800'000'000'000 - 5000));
  EXPECT_TRUE(r.shows("Join the lobby"));
  EXPECT_EQ(r.screen.allByText("0:00").size(), 1u);
  // The captain's name can be copied by the rest of the side.
  r.screen.getByRole("button", containing("copy name")).click();
  EXPECT_EQ(r.screen.fakes.page.copied, std::vector<std::string>{"P1"});
  // Copying a player's name is silent, unlike copying the invite code.
  EXPECT_TRUE(r.toasts.empty());
}

// Seen from side 2, so team 1 keeps its plain heading and "Your team" belongs to the second
// roster.
TEST(MatchRoom, RostersMarkTheCaptainsAndTheUser) {
  Room r("u7", {{"state", "LIVE"}});
  EXPECT_TRUE(r.screen.queryByText("Team 1"));
  EXPECT_EQ(r.screen.allByText("Your team").size(), 1u);
  EXPECT_EQ(r.screen.allByText("CAPTAIN").size(), 2u);
  EXPECT_TRUE(r.screen.queryByRole("button", containing("P7 (you)")));
  EXPECT_FALSE(r.screen.queryByRole("button", containing("copy name")));  // only in the lobby phase
  r.screen.getByRole("button", containing("P3 ")).click();
  // A click on another player hands that player's profile to the app, found here by user id.
  ASSERT_EQ(r.viewed.size(), 1u);
  EXPECT_EQ(r.viewed[0]["userId"], "u3");
}

}  // namespace
}  // namespace mv::play
