/*
 * Mounts the profile screen in a client with a fake network and clock, answers its requests by
 * hand and checks what is drawn. The usual test opens u9 as seen by another signed-in player,
 * serves the answers and compares texts, roles and classes. Requests stay open until a test serves
 * them, apart from one that is routed ahead, so loading, late answers and failures can each be
 * staged. The own profile and the team dialog serve their own paths, because they ask for
 * different things.
 */
#include "players/profile_screen.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::players {
namespace {

using mv::testing::ClientHarness;

using ui::testing::containing;
using ui::testing::Element;

constexpr int64_t kNow = 1'800'000'000'000;  // the fake clock's start

// A full record for u9 that tests bend through overrides. The marker "<absent>" removes a key,
// while nullptr keeps the key with a null value, so both shapes of a missing field can be tested.
Json profile(Json overrides = Json::object()) {
  Json p{{"id", "u9"},
         {"discordName", "vex#9"},
         {"inGameName", "Vex"},
         {"avatarUrl", nullptr},
         {"isGameMaster", false},
         {"tier", "A1"},
         {"peakTier", "S3"},
         {"position", 12},
         {"placementsRemaining", 0},
         {"gamesPlayed", 40},
         {"wins", 25},
         {"losses", 15},
         {"disputesInvolved", 2},
         {"missedAccepts", 0},
         {"longestWinStreak", 7},
         {"team", nullptr}};
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    if (it.value().is_string() && it.value() == "<absent>")
      p.erase(it.key());
    else
      p[it.key()] = it.value();
  }
  return p;
}

// One match as the service lists it. The player is on team 1, so "TEAM1" reads as a win and
// "TEAM2" as a loss; a null result stands for a match without a winner. Both times equal kNow.
Json entry(const std::string& id, const char* result, const char* state = "COMPLETED") {
  return Json{{"matchId", id},    {"createdAt", "2027-01-15T08:00:00Z"}, {"resolvedAt", "2027-01-15T08:00:00Z"},
              {"region", "eu"},   {"type", "PUG"},                       {"result", result ? Json(result) : Json()},
              {"team", 1},        {"state", state}};
}

// The default id differs from u9, so own() is false unless a test opens "me".
SelfPlayer me(const std::string& id = "me", std::optional<std::string> name = "Kite") {
  SelfPlayer p;
  p.id = id;
  p.discordName = "kite#1";
  p.inGameName = name;
  p.avatarColor = "#4C6EF5";
  p.tier = "B2";
  return p;
}

struct Profile : ClientHarness {
  void open(PlayerProfile opening, std::optional<SelfPlayer> self = me(), std::vector<HistoryRow> mine = {}) {
    screen.mount<ProfileScreen>({std::move(opening), std::move(self), std::move(mine), [this] { ++backs; }});
  }
  // The opening record as a caller hands it to the root.
  void open(const Json& opening, std::optional<SelfPlayer> self = me(), std::vector<HistoryRow> mine = {}) {
    // Goes through toPlayerProfile(), so a Json with only an id gives an opening record with the
    // rest left unset.
    open(toPlayerProfile(opening), std::move(self), std::move(mine));
  }
  // Answers another player's three loads.
  void answer(const Json& record, const Json& history = Json::array(), const Json& report = Json{{"report", nullptr}}) {
    // The paths are fixed to u9, so a test on another id serves its own. The limit of 25 has to
    // match kHistoryRows in the screen.
    serve({{"/players/u9", {200, record}},
           {"/players/u9/history?limit=25", {200, history}},
           {"/players/u9/report", {200, report}}});
  }
  // The value under a stat label.
  std::string stat(const std::string& label) {
    // Label and value are siblings in a stat cell, so the value is the second child of the label's
    // parent.
    auto l = screen.getByText(label);
    return Element(screen, *l.node().parent->children.at(1)).text();
  }
  int backs = 0;
};

TEST(ProfileScreen, ABareIdShowsPlayerAndDashesUntilTheProfileArrives) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  EXPECT_TRUE(p.screen.queryByRole("heading", "Player"));
  // With no tier and no placement count, rankText() falls through to the dash.
  EXPECT_EQ(p.stat("Rank"), "—");
  EXPECT_TRUE(p.screen.queryByText("Loading…"));
  EXPECT_FALSE(p.screen.queryByRole("button", containing("Report")));  // not known yet
  EXPECT_EQ(p.screen.getByTitle("Player").style("background"), palette::line);  // no colour of its own
  p.answer(profile());
  EXPECT_TRUE(p.screen.queryByRole("heading", "Vex"));
  EXPECT_TRUE(p.screen.queryByText("vex#9 · Discord"));
  EXPECT_TRUE(p.screen.queryByText("#12 on the ladder"));
  EXPECT_FALSE(p.screen.queryByText("Loading…"));
  EXPECT_EQ(p.stat("Rank"), "A1");
  EXPECT_EQ(p.stat("Peak"), "S3");
  EXPECT_EQ(p.stat("Matches"), "40");
  EXPECT_EQ(p.stat("Record"), "25–15");
  // 25 of 40 decided matches is 62.5%, shown rounded up.
  EXPECT_EQ(p.stat("Win rate"), "63%");
  EXPECT_TRUE(p.screen.queryByRole("button", "Report"));
  EXPECT_TRUE(p.screen.queryByRole("button", "← Back"));
}

TEST(ProfileScreen, NumbersAndDashesFollowTheRecord) {
  struct Case {
    const char* what;
    Json overrides;
    std::map<std::string, std::string> stats;
  };
  // The first two cases pass the tier check in rankText(): 3 left gives a count, 0 left the dash.
  // Without gamesPlayed, 4 + 2 gives 6 matches, and 4 of 6 rounds to 67%. With no decided match
  // there is nothing to divide by, so the rate is a dash and not 0%.
  const Case cases[] = {
      {"in placements with three left",
       {{"tier", nullptr}, {"peakTier", nullptr}, {"placementsRemaining", 3}},
       {{"Rank", "3 to go"}, {"Peak", "—"}}},
      {"no tier and none left", {{"tier", nullptr}, {"placementsRemaining", 0}}, {{"Rank", "—"}}},
      {"no gamesPlayed",
       {{"gamesPlayed", "<absent>"}, {"wins", 4}, {"losses", 2}},
       {{"Matches", "6"}, {"Record", "4–2"}, {"Win rate", "67%"}}},
      {"no matches",
       {{"gamesPlayed", 0}, {"wins", 0}, {"losses", 0}},
       {{"Matches", "0"}, {"Record", "0–0"}, {"Win rate", "—"}}},
      {"missing counts", {{"gamesPlayed", "<absent>"}, {"wins", "<absent>"}, {"losses", "<absent>"}},
       {{"Matches", "0"}, {"Record", "0–0"}, {"Win rate", "—"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new harness for each case, so no answer or mounted screen carries over.
    Profile p;
    p.open(Json{{"id", "u9"}});
    p.answer(profile(c.overrides));
    for (const auto& [label, value] : c.stats) EXPECT_EQ(p.stat(label), value) << label;
  }
}

TEST(ProfileScreen, NoLadderLineWithoutAPositionAndNoDiscordLineForTheSameName) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  // The in-game name is made equal to the Discord name, so secondaryName() has nothing to add
  // under the heading.
  p.answer(profile({{"position", nullptr}, {"inGameName", "vex#9"}}));
  EXPECT_FALSE(p.screen.queryByText(containing("on the ladder")));
  EXPECT_FALSE(p.screen.queryByText(containing("· Discord")));
}

TEST(ProfileScreen, ReliabilityColoursWarnAboveZero) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  p.answer(profile({{"disputesInvolved", 2}, {"missedAccepts", 0}, {"longestWinStreak", 7}}));
  // Works like stat() but gives back the element, as the colours are checked through its classes.
  auto number = [&](const char* label) { return Element(p.screen, *p.screen.getByText(label).node().parent->children.at(1)); };
  EXPECT_EQ(number("Disputes").text(), "2");
  EXPECT_TRUE(number("Disputes").hasClass("mv-players-warn"));  // the captain colour
  EXPECT_EQ(number("Missed accepts").text(), "0");
  EXPECT_TRUE(number("Missed accepts").hasClass("mv-players-good"));  // the ok colour
  // The muted colour: neither warned nor good.
  EXPECT_TRUE(number("Longest streak").hasClass("mv-players-reliability-n"));
  EXPECT_FALSE(number("Longest streak").hasClass("mv-players-warn"));
  EXPECT_FALSE(number("Longest streak").hasClass("mv-players-good"));
}

TEST(ProfileScreen, FailedLoadsAreQuiet) {
  Profile p;
  p.open(Json{{"id", "u9"}, {"inGameName", "Vex"}, {"discordName", "vex#9"}, {"tier", "A1"}});
  // The requests are answered with errors and not left open, so the checks below cover the error
  // handlers and not just a slow network.
  p.serve({{"/players/u9", {500, Json::object()}},
           {"/players/u9/history?limit=25", {500, Json::object()}},
           {"/players/u9/report", {500, Json::object()}}});
  EXPECT_TRUE(p.toasts.empty());
  EXPECT_TRUE(p.screen.queryByRole("heading", "Vex"));  // the opening record stays
  // profile_ is still unset after the failure, so the reliability panel keeps its loading line and
  // the team panel is not built.
  EXPECT_TRUE(p.screen.queryByText("Loading…"));
  EXPECT_FALSE(p.screen.queryByText("Team"));
  EXPECT_TRUE(p.screen.queryByText("They have no finished matches yet."));
  EXPECT_TRUE(p.screen.queryByRole("button", "Report"));  // counted as none held
}

TEST(ProfileScreen, HistoryRowsShowResultStateAndOpenThePastMatch) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  Json history = Json::array({entry("m1", "TEAM1"), entry("m2", "TEAM2"), entry("m3", nullptr, "DISPUTED")});
  p.answer(profile(), history);
  auto rows = p.screen.allByRole("button", containing("PUG"));
  ASSERT_EQ(rows.size(), 3u);
  auto first = p.screen.within(rows[0]);
  EXPECT_TRUE(first.getByText("W").hasClass("mv-history-win"));  // the ok colour
  EXPECT_TRUE(first.queryByText("EU"));
  EXPECT_TRUE(first.getByText("completed").hasClass("mv-muted"));
  EXPECT_TRUE(p.screen.within(rows[1]).getByText("L").hasClass("mv-history-loss"));  // the danger colour
  auto third = p.screen.within(rows[2]);
  EXPECT_TRUE(third.getByText("—").hasClass("mv-muted"));
  EXPECT_TRUE(third.getByText("in dispute").hasClass("mv-history-dispute"));  // the captain colour
  // A match without a result can be opened too, and clicking the last row must give that row's id
  // and not the first one's.
  rows[2].click();
  EXPECT_EQ(p.opened, std::vector<std::string>{"m3"});
}

TEST(ProfileScreen, TheOwnProfileHasTheNameEditorAndTheRootsHistory) {
  Profile p;
  // The row lies 3 × 3,600,000 ms before the fake clock's start, which must read as "3h ago". It
  // comes in through the props, as the root hands over its list.
  HistoryRow row{"m7", kNow - 3 * 3600000, "na", "PUG", "win", "completed", true};
  p.open(Json{{"id", "me"}}, me(), {row});  // the own ladder row opens with only the id
  EXPECT_EQ(p.pending().path, "/players/me");
  // For the own id load() returns right after the profile call, which leaves exactly one request
  // open.
  EXPECT_EQ(p.screen.fakes.http.pendingCount(), 1u);  // no history and no report of one's own
  p.serve({{"/players/me", {200, profile({{"id", "me"}, {"inGameName", "Kite"}, {"discordName", "kite#1"}})}}});
  EXPECT_TRUE(p.screen.queryByText("You"));
  EXPECT_TRUE(p.screen.queryByRole("button", "Change your in-game name"));
  EXPECT_FALSE(p.screen.queryByRole("button", containing("Report")));
  EXPECT_FALSE(p.screen.queryByRole("button", "← Back"));
  EXPECT_TRUE(p.screen.queryByText("3h ago"));
  EXPECT_TRUE(p.screen.queryByText("NA"));
}

TEST(ProfileScreen, EmptyHistoryTextsDifferForOwnAndOther) {
  {
    Profile p;
    // selfRecord() carries the id over, which makes own() true and picks the first-person text.
    p.open(selfRecord(me()));
    p.serve({{"/players/me", {200, profile({{"id", "me"}})}}});
    EXPECT_TRUE(p.screen.queryByText("No finished matches yet."));
  }
  Profile p;
  p.open(Json{{"id", "u9"}});
  p.answer(profile());
  EXPECT_TRUE(p.screen.queryByText("They have no finished matches yet."));
}

TEST(ProfileScreen, BackRunsTheBackAction) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  p.answer(profile());
  p.screen.getByRole("button", "← Back").click();
  EXPECT_EQ(p.backs, 1);
}

TEST(ProfileScreen, AnotherPlayerDropsTheAnswersForTheOneBefore) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  // The new id makes onProps() end the scope of u9's calls and load again for u5, while the first
  // answers are still outstanding.
  p.screen.rerender(ProfileScreenProps{toPlayerProfile(Json{{"id", "u5"}}), me(), {}, nullptr});
  // The first player's answers arrive late and are dropped.
  p.serve({{"/players/u9", {200, profile()}},
           {"/players/u9/history?limit=25", {200, Json::array({entry("m1", "TEAM1")})}},
           {"/players/u9/report", {200, Json{{"report", {{"reason", "old"}}}}}},
           {"/players/u5", {200, profile({{"id", "u5"}, {"inGameName", "Ash"}})}},
           {"/players/u5/history?limit=25", {200, Json::array()}},
           {"/players/u5/report", {200, Json{{"report", nullptr}}}}});
  EXPECT_TRUE(p.screen.queryByRole("heading", "Ash"));
  EXPECT_FALSE(p.screen.queryByRole("heading", "Vex"));
  // u9's history held a match, so the empty text also proves that its late list was dropped.
  EXPECT_TRUE(p.screen.queryByText("They have no finished matches yet."));
  EXPECT_TRUE(p.screen.queryByRole("button", "Report"));
}

TEST(ProfileScreen, ShowsTheTeamWithTagNameAndRole) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  p.answer(profile({{"team", {{"id", "t1"}, {"tag", "NOVA"}, {"name", "Nova Esports"}, {"role", "captain"}}}}));
  auto team = p.screen.getByRole("button", containing("Nova Esports"));
  EXPECT_TRUE(p.screen.within(team).queryByText("NOVA"));
  EXPECT_TRUE(p.screen.within(team).queryByText("captain"));
}

// The team opens in the teams tab's dialog: applying waits for the user's own application state,
// sends the application and says so; a member opens their profile.
TEST(ProfileScreen, TheTeamOpensItsDialogToApplyOrViewAMember) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  p.answer(profile({{"team", {{"id", "t1"}, {"tag", "NOVA"}, {"name", "Nova Esports"}, {"role", "captain"}}}}));
  const Json team{{"id", "t1"}, {"tag", "NOVA"}, {"name", "Nova Esports"}, {"region", "eu"}, {"applicationsOpen", true},
                  {"members", Json::array({{{"userId", "u9"}, {"discordName", "vex"}, {"inGameName", "Vex"},
                                            {"avatarUrl", nullptr}, {"avatarColor", AvatarPalette[0]}, {"role", "captain"}}})}};
  // Routed ahead so that the dialog has its team as soon as it asks; /me/team stays open, which
  // lets the test see the button waiting.
  p.screen.fakes.http.route("GET", "/teams/t1", 200, team.dump());
  p.screen.getByRole("button", containing("Nova Esports")).click();
  EXPECT_TRUE(p.screen.getByRole("button", "Apply to this team").disabled());  // the own state is not known yet
  // No team and no application: the wait ends and nothing else holds the button back.
  p.serve({{"/me/team", {200, Json{{"team", nullptr}, {"myApplication", nullptr}}}}});
  EXPECT_FALSE(p.screen.getByRole("button", "Apply to this team").disabled());
  p.screen.within(p.screen.getByRole("dialog")).getByRole("button", containing("Vex")).click();
  ASSERT_EQ(p.viewed.size(), 1u);
  EXPECT_EQ(p.viewed[0]["id"], "u9");

  p.screen.getByRole("button", "Apply to this team").click();
  // The dialog closes on the click, before the service has answered; the toast follows only after
  // the response below.
  EXPECT_FALSE(p.screen.queryByRole("dialog"));
  EXPECT_EQ(p.pending().method, "POST");
  EXPECT_EQ(p.pending().path, "/teams/t1/apply");
  p.respond(200, Json::object());
  EXPECT_EQ(p.toasts, std::vector<std::string>{"Applied to Nova Esports"});
}

// With an application pending elsewhere, the dialog holds the apply back as the teams tab does.
TEST(ProfileScreen, ThePendingApplicationHoldsTheApplyBack) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  p.answer(profile({{"team", {{"id", "t1"}, {"tag", "NOVA"}, {"name", "Nova Esports"}, {"role", "captain"}}}}));
  p.screen.getByRole("button", containing("Nova Esports")).click();
  // The pending application is for t2 while the dialog shows t1. This answer ends the wait, so it
  // is the application passed to the dialog that keeps the button disabled.
  p.serve({{"/me/team", {200, Json{{"team", nullptr}, {"myApplication", {{"id", "a1"}, {"teamId", "t2"}}}}}},
           {"/teams/t1", {200, Json{{"id", "t1"}, {"name", "Nova Esports"}, {"applicationsOpen", true},
                                    {"members", Json::array()}}}}});
  EXPECT_TRUE(p.screen.getByRole("button", "Apply to this team").disabled());
}

TEST(ProfileScreen, RecentFormDrawsTheDecidedResultsAndTheStreak) {
  Profile p;
  p.open(Json{{"id", "u9"}});
  // Newest first: two wins after a loss; the disputed match has no result.
  Json history = Json::array({entry("m4", "TEAM1"), entry("m3", nullptr, "DISPUTED"), entry("m2", "TEAM1"),
                              entry("m1", "TEAM2")});
  p.answer(profile(), history);
  auto chart = p.screen.getByRole("img");
  EXPECT_TRUE(chart.svg());
  // The disputed m3 lies between two wins. Being undecided, it is left out of the counts and does
  // not break the streak, hence 2 won, 1 lost and 2 in a row.
  EXPECT_EQ(chart.accessibleName(), "Recent form: 2 won, 1 lost; 2 wins in a row");
  EXPECT_TRUE(p.screen.getByText("2 wins in a row").hasClass("mv-players-win"));  // the ok colour
  // Oldest at the left: a loss (down, red), then two wins (up, green).
  std::vector<std::string> fills;
  // Only rect elements are collected, in drawing order, so other shapes in the chart do not
  // matter. Three fills for four matches show that m3 gets no bar.
  for (auto* n : chart.node().children)
    if (n->tag == "rect") fills.push_back(*n->attr("fill"));
  EXPECT_EQ(fills, (std::vector<std::string>{palette::danger, palette::ok, palette::ok}));
}

}  // namespace
}  // namespace mv::players
