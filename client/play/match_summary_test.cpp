/*
 * Mounts the summary over a ten-player match and checks what it shows and which root actions it
 * calls. The first test runs a table of viewers and outcomes through one set of checks; the second
 * clicks a player and then closes the dialog in two ways. Both build their rows with row() and
 * mount through Summary.
 */
#include "play/match_summary.h"

#include <gtest/gtest.h>

#include "core/palette.h"
#include "play/match_for_tests.h"
#include "testing/client_harness.h"

namespace mv::play {
namespace {

using mv::testing::ClientHarness;
using testing::tenPlayerMatch;
using ui::testing::containing;

// The player is put into the state before the mount, because render reads the id from there to
// choose the team labels.
struct Summary : ClientHarness {
  Summary(const std::string& me, HistoryRow row) {
    SelfPlayer p;
    p.id = me;
    state.player = p;
    screen.mount<MatchSummary>({std::move(row), tenPlayerMatch("match-abcde")});
  }
};

HistoryRow row(const std::string& result, const std::string& state, int64_t ts) {
  return {.id = "match-abcde", .ts = ts, .region = "eu", .type = "PUG", .result = result, .state = state};
}

TEST(MatchSummary, TitleAndLabelsFollowTheOutcomeAndWhereTheUserPlayed) {
  struct Case {
    std::string me, result, state;
    const char* title;
    const char* outcome;  // the title's class: mv-play-win the ok colour, mv-play-loss the danger colour, none the captain colour
    const char* label1;
    const char* label2;
  };
  const Case cases[] = {
      {"u1", "win", "completed", "Victory", "mv-play-win", "Your team", "Opponents"},
      {"u7", "loss", "completed", "Defeat", "mv-play-loss", "Team 1", "Your team"},
      {"u7", "—", "in dispute", "In dispute", "", "Team 1", "Your team"},
      {"stranger", "—", "completed", "Match", "", "Team 1", "Team 2"},
      {"stranger", "win", "completed", "Victory", "mv-play-win", "Team 1", "Team 2"},  // another player's history
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.me + " " + c.title);
    // Lends its time for the row's timestamp before Summary exists. The "2h ago" below holds
    // because both harnesses read the same moment.
    ClientHarness clock;
    Summary s(c.me, row(c.result, c.state, clock.now() - 2 * 3600 * 1000));
    EXPECT_TRUE(s.screen.queryByRole("dialog", "Match summary"));
    auto title = s.screen.getByRole("heading", c.title);
    // Both classes are checked in each case, so a win must also lack the loss class, and a
    // disputed match must carry neither.
    for (std::string outcome : {"mv-play-win", "mv-play-loss"}) EXPECT_EQ(title.hasClass(outcome), outcome == c.outcome) << outcome;
    EXPECT_TRUE(s.screen.queryByText(c.label1));
    EXPECT_TRUE(s.screen.queryByText(c.label2));
    EXPECT_TRUE(s.screen.queryByText("PUG · EU · 2h ago · match abcde"));
    EXPECT_EQ(s.screen.allByText("CAPTAIN").size(), 2u);
    EXPECT_EQ(s.screen.queryByText(containing("(you)")).has_value(), c.me != "stranger");
    EXPECT_FALSE(s.screen.queryByRole("button", containing("copy name")));
  }
}

TEST(MatchSummary, APlayerCardOpensTheProfileAndTheMarkOrOutsideCloses) {
  ClientHarness clock;
  Summary s("u1", row("win", "completed", clock.now()));
  s.screen.getByRole("button", containing("P8 ")).click();
  ASSERT_EQ(s.viewed.size(), 1u);
  EXPECT_EQ(s.viewed[0]["userId"], "u8");
  s.screen.getByRole("button", "Close").click();
  // The dialog is still mounted after the Close click, since the action is recorded and does not
  // remove it; Escape therefore adds a second closeSummary.
  s.screen.press("Escape");
  EXPECT_EQ(s.calls, (std::vector<std::string>{"closeSummary", "closeSummary"}));
}

}  // namespace
}  // namespace mv::play
