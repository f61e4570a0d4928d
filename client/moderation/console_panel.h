#pragma once
// What the panels of the moderation console share: the session's service client, the toast,
// one busy flag for their actions, and the pieces several of them draw.
#include <stdexcept>
#include <string>

#include "core/text.h"
#include "net/api_error.h"
#include "platform/function.h"
#include "session/action.h"
#include "session/root_state.h"
#include "ui/component.h"
#include "widgets/widgets.h"

namespace mv::moderation {

using Notify = mv::Function<void(std::string text)>;
using ViewPlayer = mv::Function<void(const Json& player)>;

template <class P>
class ConsolePanel : public ui::Widget<P> {
 protected:
  const ApiClient& api() const {
    auto* ctx = this->template find<session::RootContext>();
    if (!ctx || !ctx->services) throw std::logic_error("the moderation console runs under the application root");
    return ctx->services->api;
  }
  int64_t now() const { return this->platform().clock.nowMs(); }
  void say(std::string text) const {
    if (this->props().notify) this->props().notify(std::move(text));
  }

  // A load: its answer, or after the failure's toast a null answer (which reads as empty).
  template <class F>
  void load(const ApiClient::Answer& call, std::string fallback, F take) {
    this->life().await(call, [this, take](Json answer) mutable {
      take(std::move(answer));
      this->update();
    }, [this, take, fallback](ApiError e) mutable {
      say(errorText(e, localize(fallback)));
      take(Json());
      this->update();
    });
  }

  // A change on the service: busy while it runs, then done(answer) or the failure's toast (and
  // failed(), for panels that keep something else on a failure).
  template <class F, class G = mv::Function<void()>>
  void act(const ApiClient::Answer& call, std::string fallback, F done, G failed = [] {}) {
    action_.run(this->life(), [call] { return call; },
                {.failure = std::move(fallback),
                 .done = [this, done](Json answer) mutable {
                   done(std::move(answer));
                   this->update();
                 },
                 .failed = failed});
  }
  bool busy() const { return action_.busy(); }

 private:
  session::Action action_{[this] { this->update(); }, [this](std::string text) { say(std::move(text)); }};
};

// The small button of a list panel's header that loads the list again.
inline ui::Node refreshButton(mv::Function<void()> onClick) {
  return widgets::Button({.icon = Symbol::RefreshCw,
                          .kind = widgets::ButtonKind::Quiet,
                          .size = widgets::ButtonSize::Sm,
                          .tooltip = localize("Refresh"),
                          .onClick = std::move(onClick)});
}

}  // namespace mv::moderation
