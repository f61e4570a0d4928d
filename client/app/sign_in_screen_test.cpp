/*
 * Exercises the sign-in screen: first the error texts on their own, then the desktop handoff and
 * the web flow's return through a whole root on fake ports. The Desktop fixture mounts the root,
 * its start() routes the handoff answer and clicks the button, and polls() counts the poll
 * requests sent. Tests move time with advance(), so the poll times can be checked to the
 * millisecond.
 */
#include "app/sign_in_screen.h"

#include <gtest/gtest.h>

#include "app/app_root.h"
#include "app/root_screen_for_tests.h"
#include "ui/testing/screen.h"

namespace mv::app {
namespace {

using ui::testing::Screen;

TEST(SignInScreen, ErrorTextsByCode) {
  struct Case {
    ApiError error;
    const char* text;
  };
  // The last case passes an empty message and still expects its code, so ApiError itself must
  // supply "X" there; the "Sign-in failed." fallback is not what answers.
  const Case cases[] = {
      {ApiError(0, "NETWORK", "Cannot reach the service at http://127.0.0.1:8787"),
       "Cannot reach the service at http://127.0.0.1:8787"},
      {ApiError(0, "LOGIN_TIMEOUT", "Login timed out"), "Sign-in timed out. Try again."},
      {ApiError(403, "BANNED", "banned"), "This account is suspended."},
      {ApiError(0, "CANCELLED", "Login cancelled"), "Login cancelled"},
      {ApiError(500, "X", ""), "X"},
  };
  for (const Case& c : cases) EXPECT_EQ(signInErrorText(c.error), c.text) << c.error.code;
}

// The sign-in screen under a desktop root with nobody signed in.
struct Desktop : RootScreen {
  Desktop() : RootScreen(true) {
    // The handoff opens the browser through this call, so it needs an answer before a test starts
    // one.
    screen.fakes.bridge.answers["opener.open"] = nullptr;
    mount();
  }
  void start(double expiresInSeconds) {
    screen.fakes.http.route(
        "POST", "/auth/desktop/start", 200,
        Json{{"url", "http://svc/auth/page?h=x"}, {"expiresInSeconds", expiresInSeconds}, {"handoffId", "h1"}}.dump());
    screen.getByRole("button", "Continue with Discord").click();
  }
  int polls() {
    int n = 0;
    for (const auto& q : screen.fakes.http.sent()) n += q.url == "http://svc/auth/desktop/poll/h1";
    return n;
  }
};

TEST(SignInScreen, HandoffOpensTheBrowserAndPollsEveryOneAndAHalfSeconds) {
  Desktop d;
  d.screen.fakes.http.route("GET", "/auth/desktop/poll/h1", 500, "{}");
  d.start(60);
  EXPECT_EQ(d.screen.fakes.bridge.calls.back().op, "opener.open");
  EXPECT_EQ(d.screen.fakes.bridge.calls.back().args, (Json{{"url", "http://svc/auth/page?h=x"}}));
  EXPECT_TRUE(d.screen.queryByText("Waiting for Discord…"));
  EXPECT_FALSE(d.screen.queryByRole("button", "Continue with Discord"));
  d.screen.advance(1499);
  EXPECT_EQ(d.polls(), 0);
  d.screen.advance(1);
  EXPECT_EQ(d.polls(), 1);
  d.screen.advance(1500);  // a 500 is ignored: the next poll follows
  EXPECT_EQ(d.polls(), 2);
  // Takes the place of the 500 route. A 410 ends the attempt, and its message is shown as it is
  // because signInErrorText() has no case for it.
  d.screen.fakes.http.route("GET", "/auth/desktop/poll/h1", 410, R"({"error":"GONE","message":"That sign-in has expired"})");
  d.screen.advance(1500);
  EXPECT_EQ(d.polls(), 3);
  EXPECT_TRUE(d.screen.queryByText("That sign-in has expired"));
  d.screen.advance(3000);
  EXPECT_EQ(d.polls(), 3);
  // The start and poll calls never carry a bearer token.
  for (const auto& q : d.screen.fakes.http.sent())
    for (const auto& [name, value] : q.headers) EXPECT_NE(name, "Authorization") << q.url;
}

TEST(SignInScreen, ZeroLifetimeTimesOutWithoutAPoll) {
  Desktop d;
  // The lifetime is over before the first wait of 1.5 seconds could end, so the timeout shows
  // without time being advanced.
  d.start(0);
  d.screen.settle();
  EXPECT_TRUE(d.screen.queryByText("Sign-in timed out. Try again."));
  EXPECT_EQ(d.polls(), 0);
}

TEST(SignInScreen, CancelGoesIdleAtOnceAndTheAttemptEndsOnItsNextRound) {
  Desktop d;
  d.screen.fakes.http.route("GET", "/auth/desktop/poll/h1", 200, R"({"status":"pending"})");
  d.start(60);
  d.screen.advance(1500);
  d.screen.getByRole("button", "Cancel").click();
  EXPECT_TRUE(d.screen.queryByRole("button", "Continue with Discord"));
  // cancel() sets no error; the line appears only once the attempt itself has rejected.
  EXPECT_FALSE(d.screen.queryByText("Login cancelled"));
  // The wait under way still ends in its poll; the round after it sees the cancellation.
  d.screen.advance(1500);
  EXPECT_TRUE(d.screen.queryByText("Login cancelled"));
  EXPECT_EQ(d.polls(), 2);
  d.screen.advance(3000);
  EXPECT_EQ(d.polls(), 2);
}

TEST(SignInScreen, WebReturnWithAnErrorShowsItAndCleansTheAddress) {
  for (auto [code, text] : {std::pair{"BANNED", "This account is suspended."}, {"OAUTH", "Sign-in failed. Try again."}}) {
    RootScreen web;
    auto& screen = web.screen;
    // Set before the root is mounted, since the screen reads the address in onMount(). The x=1
    // shows that other parameters survive.
    screen.fakes.page.url = std::string("http://127.0.0.1:5173/?error=") + code + "&x=1";
    web.mount();
    // Web mode puts a question in front of the sign-in screen, which has to be answered first.
    screen.getByRole("button", "Yes").click();
    EXPECT_TRUE(screen.queryByText(text)) << screen.text();
    EXPECT_EQ(screen.fakes.page.url, "http://127.0.0.1:5173/?x=1");
  }
}

}  // namespace
}  // namespace mv::app
