#include "ui/scope.h"

#include <algorithm>

namespace ui {

void Scope::end() {
  token_.reset();
  if (timers_)
    for (auto id : timerIds_) timers_->clear(id);
  timerIds_.clear();
  auto subs = std::exchange(subscriptions_, {});
  for (auto& u : subs)
    if (u) u();
}

mv::TimerId Scope::after(int64_t ms, std::function<void()> fn) {
  // A one-shot timer forgets its id once it ran, so long-lived scopes do not accumulate them.
  auto holder = std::make_shared<mv::TimerId>(0);
  auto id = timers_->setTimeout(ms, guard([this, holder, fn = std::move(fn)] {
    std::erase(timerIds_, *holder);
    fn();
  }));
  *holder = id;
  timerIds_.push_back(id);
  return id;
}

mv::TimerId Scope::every(int64_t ms, std::function<void()> fn) {
  auto id = timers_->setInterval(ms, guard(std::move(fn)));
  timerIds_.push_back(id);
  return id;
}

void Scope::cancel(mv::TimerId id) {
  if (timers_) timers_->clear(id);
  std::erase(timerIds_, id);
}

}  // namespace ui
