/*
 * Runs the chime, the permission request and the Attention class on fake ports, then reads what
 * those recorded: tones, bridge calls, notifications, title. The flash runs on fake time, so each
 * advance() decides which toggles have happened.
 */
#include "session/attention.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"

namespace mv::session {
namespace {

TEST(Attention, ChimeIsTwoTrianglesAHundredThirtyMillisecondsApart) {
  fake::FakePage page;
  matchChime(page);
  ASSERT_EQ(page.played.size(), 1u);
  const auto& tones = page.played[0];
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].frequencyHz, 660);
  EXPECT_EQ(tones[1].frequencyHz, 880);
  EXPECT_DOUBLE_EQ(tones[1].startS, 0.13);
  EXPECT_DOUBLE_EQ(tones[0].peakGain, 0.22);
  EXPECT_STREQ(tones[0].wave, "triangle");
  page.audio = false;
  matchChime(page);  // no audio: nothing, and no failure
}

TEST(Attention, DesktopRaisesTheWindowStepByStepEvenWhenOneFails) {
  fake::FakePlatform f;
  // The first step fails on purpose; the two after it must still be called, in order.
  f.bridge.failing.insert("window.unminimize");
  f.bridge.answers["window.setFocus"] = nullptr;
  f.bridge.answers["window.requestUserAttention"] = nullptr;
  // Hidden, so that the missing title flash below is due to desktop mode and not to a visible
  // page.
  f.page.isVisible = false;
  Attention a(f.desktop());
  a.request();
  ASSERT_EQ(f.bridge.calls.size(), 3u);
  EXPECT_EQ(f.bridge.calls[0].op, "window.unminimize");
  EXPECT_EQ(f.bridge.calls[1].op, "window.setFocus");
  EXPECT_EQ(f.bridge.calls[2].op, "window.requestUserAttention");
  EXPECT_EQ(f.bridge.calls[2].args, (Json{{"kind", "critical"}}));
  EXPECT_FALSE(a.flashing());  // no title flash and no notification in desktop mode
  EXPECT_TRUE(f.page.notifications.empty());
}

TEST(Attention, WebFlashesTheTitleOfAHiddenPageAndNotifiesWhenAllowed) {
  struct Case {
    NotificationPermission permission;
    size_t notifications;
  };
  // Permission decides only about the notification: the title checks below are the same for both
  // cases.
  for (const Case& c : {Case{NotificationPermission::Granted, 1}, Case{NotificationPermission::Denied, 0}}) {
    fake::FakePlatform f;
    f.page.isVisible = false;
    f.page.permission = c.permission;
    Attention a(f.web());
    a.request();
    ASSERT_EQ(f.page.notifications.size(), c.notifications);
    if (c.notifications) {
      EXPECT_EQ(f.page.notifications[0].title, "Match found");
      EXPECT_EQ(f.page.notifications[0].body, "Accept before the timer runs out.");
      EXPECT_EQ(f.page.notifications[0].tag, "mv-match-found");
      EXPECT_TRUE(f.page.notifications[0].requireInteraction);
    }
    // The first toggle happens inside request(), before any time has passed.
    EXPECT_EQ(f.page.documentTitle, "Match found!");
    f.time.advance(900);
    EXPECT_EQ(f.page.documentTitle, "Marvolt");
    f.time.advance(900);
    EXPECT_EQ(f.page.documentTitle, "Match found!");
    // Moves the clock from 1800 to 21800 ms, past the 20000 ms limit. The last toggle before the
    // limit, at 22 * 900 = 19800 ms, had put the alert up, so the old title here shows that
    // stopping restores it.
    f.time.advance(20000);  // stops after 20 s even while hidden
    EXPECT_EQ(f.page.documentTitle, "Marvolt");
    // Time for two more toggles, which must not come.
    f.time.advance(2000);
    EXPECT_EQ(f.page.documentTitle, "Marvolt");
  }
}

TEST(Attention, ShowingThePageStopsTheFlashAtOnceAndAVisiblePageGetsNothing) {
  fake::FakePlatform f;
  f.page.isVisible = false;
  Attention a(f.web());
  a.request();
  f.time.advance(900);
  // After this second toggle the alert is showing again, so the title read next was put back by
  // the page becoming visible.
  f.time.advance(900);
  f.page.setVisible(true);
  EXPECT_EQ(f.page.documentTitle, "Marvolt");
  // One more interval shows that the repeating timer has ended too.
  f.time.advance(900);
  EXPECT_EQ(f.page.documentTitle, "Marvolt");

  // A fake page left as it starts is visible, so request() returns before flashing.
  fake::FakePlatform visible;
  Attention b(visible.web());
  b.request();
  EXPECT_FALSE(b.flashing());
  EXPECT_EQ(visible.page.documentTitle, "Marvolt");
}

TEST(Attention, PermissionIsAskedOnceOnlyWhenNeverAsked) {
  // Denied and Granted are both answers already given, so only Default leads to a request.
  for (auto [permission, asks] : {std::pair{NotificationPermission::Default, 1}, {NotificationPermission::Denied, 0},
                                  {NotificationPermission::Granted, 0}}) {
    fake::FakePlatform f;
    f.page.permission = permission;
    askNotificationPermission(f.web());
    EXPECT_EQ(f.page.permissionRequests, asks);
  }
  fake::FakePlatform desktop;
  // Desktop mode returns before the permission is even read.
  askNotificationPermission(desktop.desktop());
  EXPECT_EQ(desktop.page.permissionRequests, 0);
}

}  // namespace
}  // namespace mv::session
