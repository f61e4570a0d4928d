#pragma once
// The one way a screen runs an action that changes something on the service: busy while it
// runs, the call, the failure's text as a toast, then what follows a success (a callback, a
// reload). Screens draw their action buttons disabled while it is busy.
#include <memory>
#include <string>
#include <utility>

#include "core/text.h"
#include "net/api_client.h"
#include "net/api_error.h"
#include "platform/function.h"
#include "ui/scope.h"

namespace mv::session {

class Action {
 public:
  using Call = mv::Function<ApiClient::Answer()>;
  struct Steps {
    // The toast's fallback line for a failure the service does not word (errorText localizes
    // it); empty: the general one.
    std::string failure;
    // Right after a success, with the answer.
    mv::Function<void(Json answer)> done;
    // Then a reload, if given; the action stays busy until it has ended, either way.
    mv::Function<Future<Unit, ApiError>()> reload;
    // Last, once the action is no longer busy (a success toast).
    mv::Function<void()> after;
    // A failure the screen shows its own way; true: it did, so no toast.
    mv::Function<bool(const ApiError&)> ownFailure;
    // After a failure has been shown (to undo what was shown early).
    mv::Function<void()> failed;
  };

  Action(mv::Function<void()> redraw, mv::Function<void(std::string)> notify)
      : redraw_(std::move(redraw)), notify_(std::move(notify)) {}

  bool busy() const { return running_ > 0; }

  // Runs the call even while another runs; runIfIdle is for buttons that must not overlap.
  void run(ui::Scope& scope, const Call& call, Steps steps) {
    ++running_;
    redraw_();
    auto s = std::make_shared<Steps>(std::move(steps));
    scope.await(
        call(),
        [this, &scope, s](Json answer) {
          if (s->done) s->done(std::move(answer));
          if (!s->reload) return finish(*s);
          // The reload shows its own failure; the action ends either way.
          auto end = [this, s](auto&&...) { finish(*s); };
          scope.await(s->reload(), end, end);
        },
        [this, s](ApiError e) {
          --running_;
          if (!s->ownFailure || !s->ownFailure(e))
            notify_(errorText(e, s->failure.empty() ? kDefaultFailureText : std::string_view(s->failure)));
          if (s->failed) s->failed();
          redraw_();
        });
  }

  void runIfIdle(ui::Scope& scope, const Call& call, Steps steps) {
    if (!busy()) run(scope, call, std::move(steps));
  }

 private:
  void finish(const Steps& s) {
    --running_;
    redraw_();
    if (s.after) s.after();
  }

  mv::Function<void()> redraw_;
  mv::Function<void(std::string)> notify_;
  int running_ = 0;
};

}  // namespace mv::session
