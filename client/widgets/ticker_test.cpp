/*
 * Runs Ticker against a screen with a fake clock. Countdown hands its flag to the ticker on each
 * render and counts the renders, so a tick shows up as one more.
 */
#include "widgets/ticker.h"

#include <gtest/gtest.h>

#include "ui/testing/screen.h"

using namespace mv;

namespace {

struct Countdown : ui::Component {
  bool running = true;
  int renders = 0;
  widgets::Ticker ticker;
  ui::Node render() override {
    ++renders;
    // Setting the same flag again changes nothing, so a redraw caused by the tick does not restart
    // the timer.
    ticker.set(running, life(), [this] { update(); });
    return ui::span(std::to_string(renders));
  }
  void stop() {
    running = false;
    update();
  }
};

}  // namespace

TEST(Ticker, RedrawsEveryHalfSecondWhileActiveAndStopsWithTheScreen) {
  ui::testing::Screen screen;
  auto& c = screen.mount<Countdown>();
  EXPECT_EQ(c.renders, 1);
  screen.advance(499);
  EXPECT_EQ(c.renders, 1);
  screen.advance(1);
  EXPECT_EQ(c.renders, 2);
  screen.advance(500);
  screen.advance(500);
  EXPECT_EQ(c.renders, 4);
  c.stop();
  screen.settle();
  // Taken after settling, because stop() itself asks for one more render.
  int stopped = c.renders;
  screen.advance(5000);
  EXPECT_EQ(c.renders, stopped);
  EXPECT_FALSE(c.ticker.active());

  c.running = true;
  c.update();
  screen.settle();
  EXPECT_TRUE(c.ticker.active());
  EXPECT_GT(screen.fakes.time.pendingTimers(), 0u);
  screen.runtime().unmount();
  EXPECT_EQ(screen.fakes.time.pendingTimers(), 0u);
}
