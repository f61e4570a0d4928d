/*
 * Runs a component's timers, subscriptions and guarded callbacks until end(). Both kinds of timer
 * pass through guard(), and end() moves the generation on first, so a callback that still arrives
 * finds a mismatch and returns. The timers port is looked up from the mounted owner on first use
 * and then kept.
 */
#include "ui/scope.h"

#include <algorithm>
#include <stdexcept>

#include "ui/component.h"
#include "ui/runtime.h"

namespace ui {

void Scope::end() {
  if (token_) ++token_->generation;
  if (timers_)
    for (auto id : timerIds_) timers_->clear(id);
  timerIds_.clear();
  // The list is moved out before any remover runs, so one that calls own() or end() cannot disturb
  // this loop.
  auto subs = std::exchange(subscriptions_, {});
  for (auto& u : subs)
    if (u) u();
}

mv::Timers& Scope::timers() {
  if (!timers_ && owner_ && owner_->mounted()) timers_ = &owner_->runtime_->platform().timers;
  if (!timers_) throw std::logic_error("a scope started a timer before its component was mounted");
  return *timers_;
}

void Scope::fail(std::exception_ptr failure) {
  if (!owner_ || !owner_->mounted()) std::rethrow_exception(failure);
  owner_->runtime_->fail(owner_, std::move(failure));
}

mv::TimerId Scope::after(int64_t ms, mv::Function<void()> fn) {
  // A one-shot timer forgets its id once it ran, so long-lived scopes do not accumulate them.
  auto holder = std::make_shared<mv::TimerId>(0);
  // The id exists only once setTimeout returns, so the callback reads it through the shared
  // holder.
  auto id = timers().setTimeout(ms, guard([this, holder, fn = std::move(fn)] {
    std::erase(timerIds_, *holder);
    fn();
  }));
  *holder = id;
  timerIds_.push_back(id);
  return id;
}

mv::TimerId Scope::every(int64_t ms, mv::Function<void()> fn) {
  auto id = timers().setInterval(ms, guard(std::move(fn)));
  timerIds_.push_back(id);
  return id;
}

void Scope::cancel(mv::TimerId id) {
  if (timers_) timers_->clear(id);
  std::erase(timerIds_, id);
}

}  // namespace ui
