/*
 * Checks the ladder screen against hand-made service answers. The helpers row(), rows() and page()
 * build the JSON, Ladder mounts the screen, which sends its first request at once, and each test
 * answers with respond() or fail() before it looks at the text and buttons. The cases cover the
 * header count, the empty text, paging, late answers, the look of a row and a failed load.
 */
#include "players/ladder_screen.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "testing/client_harness.h"

namespace mv::players {
namespace {

using mv::testing::ClientHarness;

using ui::testing::containing;

// Builds one row as the service sends it. A missing in-game name or team tag becomes JSON null,
// and the fixed record of 6 wins and 2 losses is what makes the expected rate 75%.
Json row(int position, const std::string& id, const std::string& discord, std::optional<std::string> ign = std::nullopt,
         std::optional<std::string> teamTag = std::nullopt) {
  return Json{{"userId", id},  {"position", position},
              {"discordName", discord}, {"inGameName", ign ? Json(*ign) : Json()},
              {"avatarUrl", nullptr},   {"isGameMaster", false},
              {"teamTag", teamTag ? Json(*teamTag) : Json()}, {"tier", "A2"},
              {"wins", 6},              {"losses", 2}};
}

// Rows first..last (positions), ids "u<position>".
Json rows(int first, int last) {
  Json list = Json::array();
  // Position 7 gives the id "u7" and the Discord name "p7", so tests can find a row by its
  // position.
  for (int i = first; i <= last; ++i) list.push_back(row(i, "u" + std::to_string(i), "p" + std::to_string(i)));
  return list;
}

// total is given apart from the rows, so a test can claim 240 players while sending a single row.
Json page(Json rowList, int64_t total, std::optional<int64_t> myPosition = std::nullopt) {
  return Json{{"rows", std::move(rowList)}, {"total", total}, {"myPosition", myPosition ? Json(*myPosition) : Json()}};
}

struct Ladder : ClientHarness {
  explicit Ladder(LadderScreenProps props = {.meId = "me"}) { screen.mount<LadderScreen>(props); }
};

TEST(LadderScreen, LoadsTheFirstPageAndShowsLoadingUntilItArrives) {
  Ladder l;
  // Mounting alone sends the request, with the page size as limit and offset 0.
  EXPECT_EQ(l.pending().path, "/ladder?limit=50&offset=0");
  EXPECT_TRUE(l.screen.queryByText("Loading…"));
  // The header is missing as well while loading, because the loading panel replaces the whole
  // screen.
  EXPECT_FALSE(l.screen.queryByText("Ladder"));
  l.respond(200, page(rows(1, 2), 2));
  EXPECT_FALSE(l.screen.queryByText("Loading…"));
  EXPECT_TRUE(l.screen.queryByRole("button", containing("p1")));
  EXPECT_TRUE(l.screen.queryByRole("button", containing("p2")));
}

TEST(LadderScreen, HeaderCountsPlacedPlayersAndTheOwnPosition) {
  struct Case {
    int64_t total;
    std::optional<int64_t> mine;
    const char* text;
  };
  const Case cases[] = {
      {1, std::nullopt, "1 placed player"},
      {0, std::nullopt, "0 placed players"},
      {240, std::nullopt, "240 placed players"},
      // The own place shows even when the own row is on another page.
      {240, 131, "240 placed players · you are #131"},
  };
  for (const auto& c : cases) {
    Ladder l;
    // One row is enough for any total above zero, since the header counts from total. A total of
    // zero goes with an empty list.
    l.respond(200, page(c.total ? rows(1, 1) : Json::array(), c.total, c.mine));
    EXPECT_TRUE(l.screen.queryByText(c.text)) << c.text;
  }
}

TEST(LadderScreen, EmptyLadderNamesThePlacementMatchesOfTheConfiguration) {
  struct Case {
    int games;
    const char* text;
  };
  // The cases cover a number word, the singular form, and 12, which is past the last word and
  // stays in digits.
  const Case cases[] = {
      {5, "Nobody has finished placements yet. Play five matches to appear here."},
      {3, "Nobody has finished placements yet. Play three matches to appear here."},
      {1, "Nobody has finished placements yet. Play one match to appear here."},
      {12, "Nobody has finished placements yet. Play 12 matches to appear here."},
  };
  for (const auto& c : cases) {
    Ladder l({.meId = "me", .placementGames = c.games});
    l.respond(200, page(Json::array(), 0));
    EXPECT_TRUE(l.screen.queryByText(c.text)) << c.games;
    EXPECT_FALSE(l.screen.queryByRole("button", "Next"));
  }
}

TEST(LadderScreen, PagerShowsOnlyAboveOnePageAndWalksTheWindow) {
  {
    // Exactly one full page: 50 of 50 leaves nothing to page to.
    Ladder l;
    l.respond(200, page(rows(1, 50), 50));
    EXPECT_FALSE(l.screen.queryByRole("button", "Next"));
    EXPECT_FALSE(l.screen.queryByRole("button", "Previous"));
  }
  Ladder l;
  // One player more than a page holds is the smallest total that brings up the pager.
  l.respond(200, page(rows(1, 50), 51));
  EXPECT_TRUE(l.screen.queryByText("1–50 of 51"));
  EXPECT_TRUE(l.screen.getByRole("button", "Previous").disabled());
  EXPECT_FALSE(l.screen.getByRole("button", "Next").disabled());

  l.screen.getByRole("button", "Next").click();
  EXPECT_EQ(l.pending().path, "/ladder?limit=50&offset=50");
  // The page on screen stays until the next one arrives.
  EXPECT_TRUE(l.screen.queryByRole("button", containing("p50")));
  l.respond(200, page(rows(51, 51), 51));
  EXPECT_TRUE(l.screen.queryByText("51–51 of 51"));
  // Offset 50 plus one row reaches the total of 51, so there is no further page.
  EXPECT_TRUE(l.screen.getByRole("button", "Next").disabled());
  EXPECT_FALSE(l.screen.getByRole("button", "Previous").disabled());
  EXPECT_FALSE(l.screen.queryByRole("button", containing("p50")));

  // Going back subtracts the page size from the last offset asked for: 50 - 50 = 0.
  l.screen.getByRole("button", "Previous").click();
  EXPECT_EQ(l.pending().path, "/ladder?limit=50&offset=0");
}

TEST(LadderScreen, AnAnswerForAnOffsetNoLongerCurrentIsDropped) {
  Ladder l;
  l.respond(200, page(rows(1, 50), 120));
  l.screen.getByRole("button", "Next").click();      // asks for offset 50
  l.screen.getByRole("button", "Previous").click();  // and back to 0 before it answers
  // Both requests are still unanswered. The screen ignores the first one's answer, but the request
  // itself stays in the fake's queue and has to be answered before the second.
  ASSERT_EQ(l.screen.fakes.http.pendingCount(), 2u);
  l.respond(200, page(rows(51, 100), 120));  // the answer for offset 50 comes late
  // The late rows 51 to 100 must change neither the window text nor the list.
  EXPECT_TRUE(l.screen.queryByText("1–50 of 120"));
  EXPECT_FALSE(l.screen.queryByText("p51"));
  // The answer to the latest request is still accepted after the stale one was dropped.
  l.respond(200, page(rows(1, 50), 120));
  EXPECT_TRUE(l.screen.queryByText("p1"));
}

TEST(LadderScreen, TheTopThreePositionsAreInTheCaptainColour) {
  Ladder l;
  l.respond(200, page(rows(1, 4), 4));
  // mv-players-podium: the captain colour; the others are muted.
  const std::pair<const char*, bool> cases[] = {{"#1", true}, {"#2", true}, {"#3", true}, {"#4", false}};
  for (auto [text, podium] : cases) EXPECT_EQ(l.screen.getByText(text).hasClass("mv-players-podium"), podium) << text;
}

TEST(LadderScreen, RowsShowNameSecondLineRecordAndRate) {
  Ladder l;
  // The four rows cover the second line: Discord name with tag, neither of them, a Discord name
  // equal to the shown name, and one that differs from it only in case.
  Json list = Json::array({row(1, "u1", "kite#1", "Kite", "NOVA"), row(2, "u2", "echo", std::nullopt, std::nullopt),
                           row(3, "u3", "Ash", "Ash", "RED"), row(4, "u4", "zed", "Zed")});
  // The second row, "echo", gets an empty record to test the rate without any matches.
  list[1]["wins"] = 0;
  list[1]["losses"] = 0;
  l.respond(200, page(list, 4));
  auto first = l.screen.within(l.screen.getByRole("button", containing("Kite")));
  EXPECT_TRUE(first.queryByText("kite#1 · NOVA"));
  EXPECT_TRUE(first.queryByText("6–2"));
  // 6 wins in 8 matches make 75%.
  EXPECT_TRUE(first.queryByText("75%"));
  EXPECT_TRUE(first.queryByText("A2"));
  auto second = l.screen.within(l.screen.getByRole("button", containing("echo")));
  EXPECT_TRUE(second.queryByText("0–0"));
  EXPECT_TRUE(second.queryByText("—"));  // no matches, no rate
  // Only the team tag; and with the Discord name equal to the shown name, nothing.
  EXPECT_TRUE(l.screen.within(l.screen.getByRole("button", containing("Ash"))).queryByText("RED"));
  // "zed" and "Zed" differ in case, so the Discord name is still shown.
  EXPECT_TRUE(l.screen.within(l.screen.getByRole("button", containing("Zed"))).queryByText("zed"));
}

TEST(LadderScreen, OwnRowIsMarkedAndARowOpensItsPlayer) {
  Ladder l({.meId = "u2"});
  // The last argument is the user's own position, matching meId "u2" in the second row.
  l.respond(200, page(rows(1, 3), 3, 2));
  auto mine = l.screen.getByRole("button", containing("p2"));
  EXPECT_TRUE(l.screen.within(mine).queryByText("(you)"));
  EXPECT_TRUE(mine.hasClass("mv-players-mine"));  // the accent-dim background
  EXPECT_FALSE(l.screen.getByRole("button", containing("p1")).hasClass("mv-players-mine"));
  // Exactly one row on the page may carry the mark.
  EXPECT_EQ(l.screen.allByText(containing("(you)")).size(), 1u);
  l.screen.getByRole("button", containing("p3")).click();
  ASSERT_EQ(l.viewed.size(), 1u);
  // Opening a row hands over the id of that row, not of the user's own.
  EXPECT_EQ(l.viewed[0], (Json{{"id", "u3"}}));  // only the id: the profile loads the rest
}

TEST(LadderScreen, AFailedLoadIsToastedOnceAndLeavesAnEmptyPage) {
  Ladder l;
  l.fail(503, "UNAVAILABLE", "The ladder is being rebuilt");
  // Comparing the whole list also proves that no second toast was raised.
  EXPECT_EQ(l.toasts, std::vector<std::string>{"The ladder is being rebuilt"});
  // The cleared page has a total of 0, which gives this header, the empty text below it and no
  // pager.
  EXPECT_TRUE(l.screen.queryByText("0 placed players"));
  EXPECT_TRUE(l.screen.queryByText(containing("Nobody has finished placements yet.")));
  EXPECT_FALSE(l.screen.queryByRole("button", "Next"));
}

}  // namespace
}  // namespace mv::players
