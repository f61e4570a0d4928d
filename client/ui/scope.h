#pragma once
// Scope: asynchronous work owned by a component (or by one subject of it). Ending the scope
// cancels its timers and subscriptions and silences every callback it guarded, so an answer
// that arrives after its screen or subject has gone is dropped without a check in the screen.
// A throw inside a guarded callback goes to the owning component's onFailure, as a throw in
// render() does, instead of escaping into the timer or promise that ran it.
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/function.h"
#include "platform/ports.h"

namespace ui {

class Component;

class Scope {
 public:
  explicit Scope(mv::Timers* timers = nullptr) : timers_(timers) {}
  // A scope of a component, declared as its member: ui::Scope subject_{*this}. Its timers are
  // the component's, and failures in its callbacks reach the component's onFailure.
  explicit Scope(Component& owner) : owner_(&owner) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() { end(); }

  void bind(mv::Timers& timers) { timers_ = &timers; }
  void bind(Component& owner) { owner_ = &owner; }

  // Ends everything the scope owns; the scope can be used again afterwards.
  void end();

  mv::TimerId after(int64_t ms, mv::Function<void()> fn);
  mv::TimerId every(int64_t ms, mv::Function<void()> fn);
  void cancel(mv::TimerId id);

  // Keeps a subscription until the scope ends (a bus listener's remover, for example).
  void own(mv::Unsubscribe unsubscribe) { subscriptions_.push_back(std::move(unsubscribe)); }

  // A callable that forwards to f while the scope lasts and does nothing afterwards.
  template <class F>
  auto guard(F f) {
    if (!token_) token_ = std::make_shared<Token>(Token{0, this});  // made on first use: most scopes never guard
    return [token = std::weak_ptr<Token>(token_), generation = token_->generation,
            f = std::move(f)](auto&&... args) mutable {
      {
        auto t = token.lock();
        if (!t || t->generation != generation) return;
      }
      try {
        f(std::forward<decltype(args)>(args)...);
      } catch (...) {
        // The scope may have ended while f ran; it is gone only if its owner is.
        auto t = token.lock();
        if (!t) throw;
        t->scope->fail(std::current_exception());
      }
    };
  }

  // Runs onValue or onError when the future settles, unless the scope has ended by then.
  template <class T, class E, class V, class Err>
  void await(const mv::Future<T, E>& future, V onValue, Err onError) {
    future.then(guard(std::move(onValue)), guard(std::move(onError)));
  }

 private:
  struct Token {
    uint32_t generation;  // ending the scope moves it on, which silences older guards
    Scope* scope;
  };
  mv::Timers& timers();
  // Hands a failure to the owner's onFailure chain; without a mounted owner it goes on up.
  void fail(std::exception_ptr failure);

  mv::Timers* timers_ = nullptr;
  Component* owner_ = nullptr;
  std::shared_ptr<Token> token_;
  std::vector<mv::TimerId> timerIds_;
  std::vector<mv::Unsubscribe> subscriptions_;
};

}  // namespace ui
