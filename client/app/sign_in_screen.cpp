/*
 * Draws the signed-out screen and runs a sign-in attempt behind its button. start() enters the
 * waiting phase and awaits signIn(), then the root's onSignedIn; a failure of either goes through
 * fail(), which brings the button back with a line of text. render() picks its content from
 * waiting_ and error_, so start(), cancel() and fail() call update() after changing them.
 */
#include "app/sign_in_screen.h"

#include "core/text.h"
#include "net/url.h"
#include "session/root_state.h"
#include "widgets/widgets.h"

namespace mv::app {

using namespace ui;
using namespace widgets;

std::string signInErrorText(const ApiError& e) {
  // Shown as it came, because the message can name the address that was not reached. Codes without
  // a case here, such as CANCELLED, also keep their own message unless it is empty.
  if (e.code == "NETWORK") return e.message;
  if (e.code == "LOGIN_TIMEOUT") return localize("Sign-in timed out. Try again.");
  if (e.code == "BANNED") return localize("This account is suspended.");
  return e.message.empty() ? localize("Sign-in failed.") : e.message;
}

void SignInScreen::onMount() {
  auto& page = platform().page;
  std::string href = page.href();
  if (auto code = queryParam(href, "error")) {
    error_ = localize(*code == "BANNED" ? "This account is suspended." : "Sign-in failed. Try again.");
    // The parameter is dropped once read, so loading the page again does not bring the old failure
    // back. The rest of the query stays: ?error=BANNED&x=1 becomes ?x=1.
    page.replaceUrl(withoutQueryParam(href, "error"));
    update();
  }
}

void SignInScreen::fail(const ApiError& e) {
  waiting_ = false;
  error_ = signInErrorText(e);
  attempt_.reset();
  update();
}

void SignInScreen::start() {
  auto* ctx = find<session::RootContext>();
  if (!ctx || !ctx->services) return;
  session::Services& s = *ctx->services;
  error_.reset();
  waiting_ = true;
  CancelSignal signal;
  // The member and the running attempt hold the same signal, so cancel() reaches signIn() through
  // attempt_.
  attempt_ = signal;
  update();
  auto onSignedIn = props().onSignedIn;
  life().await(
      signIn(s.platform, s.api, s.session, s.bus, signal),
      [this, onSignedIn, signal](std::string) {
        if (!onSignedIn) return;
        life().await(
            onSignedIn(),
            [this, signal](Unit) {
              // Signed in: the root shows the main screen in place of this one.
              if (attempt_ == signal) attempt_.reset();
              waiting_ = false;
            },
            [this](ApiError e) { fail(e); });
      },
      [this](ApiError e) { fail(e); });
}

void SignInScreen::cancel() {
  // Only asks signIn() to stop: attempt_ stays set, and the rejection that comes later reaches
  // fail(), which shows its message. The button is back before that.
  if (attempt_) attempt_->cancel();
  waiting_ = false;
  update();
}

Node SignInScreen::render() {
  const auto& pr = props();
  Node action = waiting_
                    ? div().cls("mv-app-signin-wait")(
                          div().cls("mv-app-signin-wait-box").role("status")(
                              StatusDot(palette::accent, true),
                              div()(strong(localize("Waiting for Discord…")),
                                    div(localize("Finish signing in in your browser, then come back.")).cls("mv-muted"))),
                          Button({.label = localize("Cancel"), .fullWidth = true, .onClick = [this] { cancel(); }}))
                    : Button({.label = localize("Continue with Discord"),
                              .kind = ButtonKind::Primary,
                              .fullWidth = true,
                              .onClick = [this] { start(); }})
                          .cls("mv-app-discord");
  return div().cls("mv-app-signin")(
      div().cls("mv-app-signin-column mv-in")(
          div().cls("mv-app-signin-head")(AppMark(34, 6, 20),
                                      div()(DisplayTitle(pr.appName, 18),
                                            Eyebrow(localize("{game} · PUGs & scrims", {{"game", pr.gameName}})))),
          Panel({.padding = 20}, Eyebrow(localize("Sign in")), std::move(action),
                when(error_.has_value(), [&] { return div(*error_).cls("mv-app-signin-error").role("alert"); }),
                p(localize("Discord is the only sign-in. Your rank, record and match history follow the account."))
                    .cls("mv-app-signin-note"))));
}

}  // namespace mv::app
