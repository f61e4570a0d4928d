#include "widgets/ticker.h"

namespace mv::widgets {

void Ticker::set(bool active, ui::Scope& life, mv::Function<void()> redraw) {
  if (scope_ != &life || !ended_ || *ended_) {
    // First use, or the scope ended (and with it the timer) since the last call.
    scope_ = &life;
    timer_.reset();
    ended_ = std::make_shared<bool>(false);
    life.own([ended = ended_] { *ended = true; });
  }
  if (active == timer_.has_value()) return;
  if (active) {
    timer_ = life.every(kPeriodMs, std::move(redraw));
  } else {
    life.cancel(*timer_);
    timer_.reset();
  }
}

}  // namespace mv::widgets
