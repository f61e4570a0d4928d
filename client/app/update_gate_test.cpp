/*
 * Runs the update gate inside a whole root with a fake bridge, clock and page. Tests choose what
 * updater.check answers, emit updater.progress events by hand and read the result off the screen.
 * Calls named in the bridge's held set stay open until finish() or finishWithError(), so progress
 * can be checked in the middle of an install.
 */
#include "app/update_gate.h"

#include <gtest/gtest.h>

#include "app/app_root.h"
#include "app/root_screen_for_tests.h"
#include "ui/testing/screen.h"

namespace mv::app {
namespace {

using ui::testing::Screen;

// The root in desktop mode with nobody signed in, so the gate or the sign-in screen shows.
struct Desktop : RootScreen {
  // RootScreen answers the check with null, meaning no update. That answer is taken away here, so
  // each test sets its own answer or failure before mounting.
  Desktop() : RootScreen(true) { screen.fakes.bridge.answers.erase("updater.check"); }
  int checks() {
    int n = 0;
    for (const auto& c : screen.fakes.bridge.calls) n += c.op == "updater.check";
    return n;
  }
};

TEST(UpdateGate, FailedChecksRetryAfterTwoFourEightAndTryAgainStartsOver) {
  Desktop d;
  d.screen.fakes.bridge.failing.insert("updater.check");
  // Mounted by hand because mount() also settles, and the next check needs the screen before the
  // answer has arrived.
  auto& root = d.screen.mount<AppRoot>({&d.services});
  d.root = &root;
  EXPECT_FALSE(d.screen.queryByText("Before you play"));  // desktop mode never asks, not even at first
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("Checking for updates"));
  EXPECT_TRUE(d.screen.queryByText("updater.check failed"));
  EXPECT_EQ(d.checks(), 1);
  d.screen.advance(1999);
  EXPECT_EQ(d.checks(), 1);
  d.screen.advance(1);
  EXPECT_EQ(d.checks(), 2);
  // The second failure doubles the wait: the checks ran at 0, 2 and 6 seconds, and the next is due
  // at 14.
  d.screen.advance(4000);
  EXPECT_EQ(d.checks(), 3);
  d.screen.advance(5000);  // during the third wait (8 s)
  // Clicked at 11 seconds, this checks at once and drops the retry due at 14.
  d.screen.getByRole("button", "Try again").click();
  EXPECT_EQ(d.checks(), 4);
  // The old timer had 3 seconds left, and a count carried on would wait 16, so a check after 2
  // shows the restart.
  d.screen.advance(2000);  // counted from zero again
  EXPECT_EQ(d.checks(), 5);
  d.screen.fakes.bridge.failing.clear();
  d.screen.fakes.bridge.answers["updater.check"] = nullptr;
  // The fifth check was the second failure of the new count, so its wait is 4 seconds; the null
  // answer then clears the gate.
  d.screen.advance(4000);
  EXPECT_TRUE(d.screen.queryByRole("button", "Continue with Discord"));
}

TEST(UpdateGate, FoundUpdateInstallsWithProgressAndRelaunches) {
  Desktop d;
  auto& bridge = d.screen.fakes.bridge;
  bridge.answers["updater.check"] = Json{{"version", "0.2.0"}, {"rid", 7}};
  bridge.held.insert("updater.downloadAndInstall");
  bridge.answers["process.relaunch"] = nullptr;
  d.mount();
  EXPECT_TRUE(d.screen.queryByText("Update required"));
  EXPECT_TRUE(d.screen.queryByText(
      "Version 0.2.0 has to be installed before you can play. The app restarts itself when it is done."));
  // The install is already the last call though nothing was clicked, and it carries the rid from
  // the check.
  EXPECT_EQ(bridge.calls.back().args, (Json{{"rid", 7}}));
  // No size announced: the full bar at 40 % and no percentage.
  bridge.emit("updater.progress", {{"event", "Started"}});
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("Downloading 0.2.0…"));
  auto bar = d.screen.getByRole("progressbar");
  EXPECT_TRUE(ui::testing::Element(d.screen, *bar.node().children.at(0)).hasClass("mv-app-unsized"));  // at 40 % opacity
  // Finished reports 1 even when no size was given.
  bridge.emit("updater.progress", {{"event", "Finished"}});
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("Downloading 0.2.0 — 100%"));
  bridge.finish("updater.downloadAndInstall", nullptr);
  d.screen.settle();
  EXPECT_EQ(bridge.calls.back().op, "process.relaunch");
}

TEST(UpdateGate, ProgressNeverPassesAHundredAndAFailedInstallCanBeTriedAgain) {
  Desktop d;
  auto& bridge = d.screen.fakes.bridge;
  bridge.answers["updater.check"] = Json{{"version", "0.2.0"}, {"rid", 1}};
  bridge.held.insert("updater.downloadAndInstall");
  d.mount();
  bridge.emit("updater.progress", {{"event", "Started"}, {"contentLength", 1000}});
  bridge.emit("updater.progress", {{"event", "Progress"}, {"chunkLength", 250}});
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("Downloading 0.2.0 — 25%"));
  // 250 + 5000 of 1000 would be 525%, but the fraction is capped at 1.
  bridge.emit("updater.progress", {{"event", "Progress"}, {"chunkLength", 5000}});
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("Downloading 0.2.0 — 100%"));
  bridge.finishWithError("updater.downloadAndInstall", "signature check failed");
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("signature check failed"));
  d.screen.getByRole("button", "Try again").click();
  // The 100% of the first try is gone because install() clears the fraction.
  EXPECT_TRUE(d.screen.queryByText("Downloading 0.2.0…"));
  int installs = 0;
  for (const auto& c : bridge.calls) installs += c.op == "updater.downloadAndInstall";
  EXPECT_EQ(installs, 2);
}

TEST(UpdateGate, RefusedVersionTextsAndFoundStaysFound) {
  {
    Desktop d;
    d.screen.fakes.bridge.answers["updater.check"] = nullptr;
    d.mount();
    d.services.bus.emit({{"type", "client.tooOld"}, {"minimum", nullptr}});
    d.screen.settle();
    EXPECT_TRUE(d.screen.queryByText("The server will not accept this version. There is nothing to do here but update."));
    d.services.bus.emit({{"type", "client.tooOld"}, {"minimum", "0.3.0"}});
    d.screen.settle();
    EXPECT_TRUE(d.screen.queryByText("The server is serving version 0.3.0 and will not accept version 0.1.14. There is "
                                     "nothing to do here but update."));
    // The button starts a fresh check, whose null answer means clear, so the refusal gives way to
    // the sign-in screen.
    d.screen.getByRole("button", "Check for update").click();
    EXPECT_TRUE(d.screen.queryByRole("button", "Continue with Discord"));
  }
  {
    Desktop d;
    d.screen.fakes.bridge.answers["updater.check"] = Json{{"version", "0.2.0"}, {"rid", 1}};
    // Held so that the install is still under way when the refusal arrives.
    d.screen.fakes.bridge.held.insert("updater.downloadAndInstall");
    d.mount();
    d.services.bus.emit({{"type", "client.tooOld"}, {"minimum", "0.3.0"}});
    d.screen.settle();
    EXPECT_EQ(d.root->updateCheck().phase, UpdatePhase::Found);
  }
}

TEST(UpdateGate, WebModeReloadsTheFilesOnceThenShowsTheRefusal) {
  RootScreen web;
  auto& screen = web.screen;
  auto& services = web.services;
  auto& root = web.mount();
  screen.getByRole("button", "Yes").click();
  services.bus.emit({{"type", "client.tooOld"}, {"minimum", "0.3.0"}});
  ASSERT_EQ(screen.fakes.page.replacedPages.size(), 1u);
  EXPECT_EQ(screen.fakes.page.replacedPages[0], "http://127.0.0.1:5173/?v=0.3.0");
  // The reload path returns before it touches the state.
  EXPECT_EQ(root.updateCheck().phase, UpdatePhase::Clear);
  // The address after the reload is set by hand. Its v now equals the minimum, so the same refusal
  // is shown instead of causing another reload.
  screen.fakes.page.url = "http://127.0.0.1:5173/?v=0.3.0";
  services.bus.emit({{"type", "client.tooOld"}, {"minimum", "0.3.0"}});
  screen.settle();
  EXPECT_EQ(screen.fakes.page.replacedPages.size(), 1u);
  EXPECT_TRUE(screen.queryByText("Update required"));
}

TEST(UpdateGate, RecheckEveryFifteenMinutesFindsARelease) {
  Desktop d;
  d.screen.fakes.bridge.answers["updater.check"] = nullptr;
  d.mount();
  EXPECT_EQ(d.checks(), 1);
  // Fails the first re-check only; the period goes on, and the second one finds the release.
  d.screen.fakes.bridge.failing.insert("updater.check");
  d.screen.advance(kRecheckMs);
  EXPECT_EQ(d.checks(), 2);
  EXPECT_TRUE(d.screen.queryByRole("button", "Continue with Discord"));  // a failed re-check is silent
  d.screen.fakes.bridge.failing.clear();
  d.screen.fakes.bridge.answers["updater.check"] = Json{{"version", "0.2.0"}, {"rid", 1}};
  d.screen.fakes.bridge.held.insert("updater.downloadAndInstall");
  d.screen.advance(kRecheckMs);
  EXPECT_TRUE(d.screen.queryByText("Update required"));
}

}  // namespace
}  // namespace mv::app
