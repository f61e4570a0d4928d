#pragma once
// The screen while nobody is signed in: "Continue with Discord", the waiting phase with its
// cancel, and the failure of the last attempt (or of the web flow's return) as one line.
#include <optional>
#include <string>

#include "net/api_error.h"
#include "net/sign_in.h"
#include "platform/function.h"
#include "ui/component.h"

namespace mv::app {

struct SignInScreenProps {
  std::string appName, gameName;
  // The root's session load; its failure shows here like a sign-in failure.
  mv::Function<Future<Unit, ApiError>()> onSignedIn;
  bool operator==(const SignInScreenProps& o) const { return appName == o.appName && gameName == o.gameName; }
};

// The line shown for a failed attempt, by its code.
std::string signInErrorText(const ApiError& error);

class SignInScreen : public ui::Widget<SignInScreenProps> {
 public:
  ui::Node render() override;

 protected:
  void onMount() override;

 private:
  void start();
  void cancel();
  void fail(const ApiError& error);

  bool waiting_ = false;
  std::optional<std::string> error_;
  std::optional<CancelSignal> attempt_;
};

}  // namespace mv::app
