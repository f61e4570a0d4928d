/*
 * Turns history rows into the streak at their newest end and a small SVG chart with that streak
 * written beside it. recentForm asks currentStreak first and returns nothing without a streak, so
 * its drawing code runs with at least one bar. Both walk the same rows in opposite directions, and
 * both skip rows through decided(), which keeps chart and streak in agreement.
 */
#include "players/recent_form.h"

#include "core/palette.h"
#include "core/text.h"

namespace mv::players {

using namespace ui;

namespace {
bool decided(const HistoryRow& r) { return r.result == "win" || r.result == "loss"; }
constexpr double kBar = 6, kGap = 3, kHeight = 26;
}  // namespace

std::optional<Streak> currentStreak(const std::vector<HistoryRow>& rows) {
  std::optional<Streak> streak;
  for (const HistoryRow& r : rows) {
    if (!decided(r)) continue;
    const bool win = r.result == "win";
    // The first decided row fixes the kind of streak. Win, win, loss, win gives {true, 2}: the
    // loss ends the loop, so the older win is not added.
    if (!streak) {
      streak = Streak{win, 1};
    } else if (streak->wins == win) {
      ++streak->length;
    } else {
      break;
    }
  }
  return streak;
}

std::string streakText(const Streak& s) {
  if (s.wins) return pluralize("{count} win", "{count} wins in a row", s.length, {{"count", s.length}});
  return pluralize("{count} loss", "{count} losses in a row", s.length, {{"count", s.length}});
}

std::optional<Node> recentForm(const std::vector<HistoryRow>& rows) {
  auto streak = currentStreak(rows);
  if (!streak) return std::nullopt;
  int wins = 0, losses = 0;
  std::vector<Node> bars;
  // Oldest first, left to right.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (!decided(*it)) continue;
    const bool win = it->result == "win";
    (win ? wins : losses)++;
    // Placed by the number of bars so far, not by row, so a skipped row leaves no hole: the third
    // bar starts at 2 * (6 + 3) = 18.
    const double x = double(bars.size()) * (kBar + kGap);
    // A win spans 2 to 12 and a loss 14 to 24, either side of the line at 13.
    bars.push_back(rect()
                       .attr("x", std::to_string(int(x)))
                       .attr("y", win ? "2" : "14")
                       .attr("width", std::to_string(int(kBar)))
                       .attr("height", "10")
                       .attr("rx", "1.5")
                       .attr("fill", win ? palette::ok : palette::danger));
  }
  // No gap follows the last bar: three bars take 3 * 9 - 3 = 24.
  const double width = double(bars.size()) * (kBar + kGap) - kGap;
  const std::string summary = localize("Recent form: {wins} won, {losses} lost; {streak}",
                                       {{"wins", wins}, {"losses", losses}, {"streak", streakText(*streak)}});
  return div().cls("mv-players-recent-form")(
      svg()
          .role("img")
          .label(summary)
          .attr("width", std::to_string(int(width)))
          .attr("height", std::to_string(int(kHeight)))
          .attr("viewBox", "0 0 " + std::to_string(int(width)) + " " + std::to_string(int(kHeight)))(
              line()
                  .attr("x1", "0")
                  .attr("x2", std::to_string(int(width)))
                  .attr("y1", "13")
                  .attr("y2", "13")
                  .attr("stroke", palette::line)
                  .attr("stroke-width", "1"),
              std::move(bars)),
      span(streakText(*streak))
          .cls(streak->wins ? "mv-players-recent-form-streak mv-players-win" : "mv-players-recent-form-streak mv-players-loss"));
}

}  // namespace mv::players
