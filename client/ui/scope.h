#pragma once
// Scope: asynchronous work owned by a component (or by one subject of it). Ending the scope
// cancels its timers and subscriptions and silences every callback it guarded, so an answer
// that arrives after its screen or subject has gone is dropped without a check in the screen.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ports.h"

namespace ui {

class Scope {
 public:
  explicit Scope(mv::Timers* timers = nullptr) : timers_(timers) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() { end(); }

  void bind(mv::Timers& timers) { timers_ = &timers; }

  // Ends everything the scope owns; the scope can be used again afterwards.
  void end();

  mv::TimerId after(int64_t ms, std::function<void()> fn);
  mv::TimerId every(int64_t ms, std::function<void()> fn);
  void cancel(mv::TimerId id);

  // Keeps a subscription until the scope ends (a bus listener's remover, for example).
  void own(mv::Unsubscribe unsubscribe) { subscriptions_.push_back(std::move(unsubscribe)); }

  // A callable that forwards to f while the scope lasts and does nothing afterwards.
  template <class F>
  auto guard(F f) {
    if (!token_) token_ = std::make_shared<char>();  // made on first use: most scopes never guard
    return [token = std::weak_ptr<char>(token_), f = std::move(f)](auto&&... args) mutable {
      if (!token.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }

  // Runs onValue or onError when the future settles, unless the scope has ended by then.
  template <class T, class E, class V, class Err>
  void await(const mv::Future<T, E>& future, V onValue, Err onError) {
    future.then(guard(std::move(onValue)), guard(std::move(onError)));
  }

 private:
  mv::Timers* timers_;
  std::shared_ptr<char> token_;  // guards hold it weakly; ending the scope drops it
  std::vector<mv::TimerId> timerIds_;
  std::vector<mv::Unsubscribe> subscriptions_;
};

}  // namespace ui
