/*
 * Puts a client that can be made to throw into the real catcher, then follows the failure through
 * message, log entry, retry and reload.
 */
#include "app/error_screen.h"

#include <gtest/gtest.h>

#include "app/app_root.h"
#include "ui/testing/screen.h"

namespace mv::app {
namespace {

using ui::testing::Screen;

// A client that fails while drawing after its button is pressed, and counts its starts.
int starts = 0;
struct Fragile : ui::Widget<AppRootProps> {
  Fragile() { ++starts; }
  ui::Node render() override {
    if (broken_) throw std::runtime_error("roster had no captain");
    return ui::button("Break").onClick([this] {
      // Set before update(), so the throw comes from the redraw that follows and not from the
      // click handler.
      broken_ = true;
      update();
    });
  }
  bool broken_ = false;
};
struct FragileCatcher : ClientCatcher {
  ui::Node client(session::Services& services, int generation) override {
    // The generation is the key: a retry with a new one builds a new Fragile, whose broken_ is
    // false again, where the same key would keep the failed one.
    return ui::comp<Fragile>({&services}).key(generation);
  }
};

TEST(ErrorScreen, AFailureWhileDrawingShowsItsMessageAndTryAgainStartsOver) {
  // The counter is global, so it is reset for a repeated run.
  starts = 0;
  Screen screen;
  screen.mount<FragileCatcher>();
  EXPECT_EQ(starts, 1);
  screen.getByRole("button", "Break").click();
  EXPECT_TRUE(screen.queryByText("Something broke"));
  EXPECT_TRUE(screen.queryByText("The app hit an error"));
  EXPECT_TRUE(screen.queryByText("roster had no captain"));
  EXPECT_TRUE(screen.queryByText("The full stack trace is in the developer console."));
  auto& logs = screen.fakes.page.logs;
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) {
    return l.starts_with("render error") && l.find("roster had no captain") != std::string::npos;
  }));
  screen.getByRole("button", "Try again").click();
  EXPECT_EQ(starts, 2);  // drawn anew from its initial state
  EXPECT_TRUE(screen.queryByRole("button", "Break"));
  // Broken once more, because "Reload" exists only on the error screen.
  screen.getByRole("button", "Break").click();
  screen.getByRole("button", "Reload").click();
  EXPECT_EQ(screen.fakes.page.reloads, 1);
}

}  // namespace
}  // namespace mv::app
