/*
 * Checks the streak's wording and the presence of the chart against short result strings, then the
 * length, cutting and validity rules for in-game names.
 */
#include "players/recent_form.h"

#include <gtest/gtest.h>

#include "players/name_rules.h"

namespace mv::players {
namespace {

std::vector<HistoryRow> rows(const std::string& results) {  // newest first: W, L, or - for none
  std::vector<HistoryRow> out;
  for (char c : results) {
    HistoryRow r;
    r.id = "m" + std::to_string(out.size());
    // The dash stands for a result that is neither win nor loss, which the code under test skips.
    r.result = c == 'W' ? "win" : c == 'L' ? "loss" : "—";
    out.push_back(r);
  }
  return out;
}

TEST(RecentForm, TheStreakIsTheRunAtTheNewestEnd) {
  struct Case {
    const char* results;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"--", std::nullopt},
      {"W", "1 win"},
      {"WWL", "2 wins in a row"},
      {"-W-WLW", "2 wins in a row"},  // undecided matches neither count nor break it
      {"LLLW", "3 losses in a row"},
      {"L", "1 loss"},
  };
  for (const auto& c : cases) {
    auto s = currentStreak(rows(c.results));
    EXPECT_EQ(s ? std::optional(streakText(*s)) : std::nullopt, c.text) << c.results;
    // The chart must be there exactly when a streak is, since recentForm returns nothing without
    // one.
    EXPECT_EQ(recentForm(rows(c.results)).has_value(), c.text.has_value()) << c.results;
  }
}

TEST(NameRules, LengthsCountUtf16UnitsAndCutsKeepWholeCharacters) {
  EXPECT_EQ(unitLength("abc"), 3u);
  EXPECT_EQ(unitLength("é"), 1u);
  // A character outside the basic plane takes a surrogate pair in UTF-16, hence two units.
  EXPECT_EQ(unitLength("🙂"), 2u);
  EXPECT_EQ(cutToUnits("abcdefghijklmnopqrst", 16), "abcdefghijklmnop");
  EXPECT_EQ(cutToUnits("abcdefghijklmno🙂", 16), "abcdefghijklmno");  // the pair would not fit
  EXPECT_EQ(cutToUnits("ééé", 2), "éé");
  struct Case {
    const char* draft;
    bool valid;
  };
  // Surrounding spaces do not count: " a " is one unit and fails, "  ab  " is two and passes.
  // Sixteen letters pass and seventeen fail, and one emoji passes with its two units.
  const Case cases[] = {{"ab", true},          {" a ", false}, {"  ab  ", true},
                        {"abcdefghijklmnop", true}, {"abcdefghijklmnopq", false}, {"🙂", true},
                        {"\t\n", false}};
  for (const auto& c : cases) EXPECT_EQ(validInGameName(c.draft), c.valid) << c.draft;
}

}  // namespace
}  // namespace mv::players
