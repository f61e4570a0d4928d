#pragma once
// A single-threaded future: the result of asynchronous work that settles once, with a value or
// an error. Everything in the client runs on one script thread, so no locking is needed.
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "platform/function.h"

namespace mv {

// The value of work that yields nothing.
struct Unit {
  bool operator==(const Unit&) const = default;
};

template <class T, class E>
class Promise;

template <class T, class E>
class Future {
 public:
  using Value = T;
  using Error = E;

  static Future resolved(T value) {
    Future f;
    f.state_->result.emplace(std::in_place_index<0>, std::move(value));
    return f;
  }
  static Future rejected(E error) {
    Future f;
    f.state_->result.emplace(std::in_place_index<1>, std::move(error));
    return f;
  }

  bool settled() const { return state_->result.has_value(); }

  // Terminal continuation; at most one per future. Runs at once when already settled.
  void then(mv::Function<void(T)> onValue, mv::Function<void(E)> onError = nullptr) const {
    state_->onValue = std::move(onValue);
    state_->onError = std::move(onError);
    state_->deliver();
  }

  // A future of f(value); errors pass through unchanged.
  template <class F>
  auto map(F f) const -> Future<std::invoke_result_t<F, T>, E> {
    using U = std::invoke_result_t<F, T>;
    Promise<U, E> next;
    then([next, f = std::move(f)](T v) mutable { next.resolve(f(std::move(v))); },
         [next](E e) mutable { next.reject(std::move(e)); });
    return next.future();
  }

  // A future that continues with the future returned by f(value).
  template <class F>
  auto chain(F f) const -> std::invoke_result_t<F, T> {
    using Next = std::invoke_result_t<F, T>;
    Promise<typename Next::Value, E> next;
    then(
        [next, f = std::move(f)](T v) mutable {
          f(std::move(v)).then([next](typename Next::Value u) mutable { next.resolve(std::move(u)); },
                               [next](E e) mutable { next.reject(std::move(e)); });
        },
        [next](E e) mutable { next.reject(std::move(e)); });
    return next.future();
  }

 private:
  friend class Promise<T, E>;
  struct State {
    std::optional<std::variant<T, E>> result;
    mv::Function<void(T)> onValue;
    mv::Function<void(E)> onError;
    void deliver() {
      if (!result) return;
      if (result->index() == 0) {
        if (auto cb = std::exchange(onValue, nullptr)) cb(std::get<0>(std::move(*result)));
      } else {
        if (auto cb = std::exchange(onError, nullptr)) cb(std::get<1>(std::move(*result)));
      }
      onValue = nullptr;
      onError = nullptr;
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <class T, class E>
class Promise {
 public:
  Future<T, E> future() const {
    Future<T, E> f;
    f.state_ = state_;
    return f;
  }
  bool settled() const { return state_->result.has_value(); }
  // Settling twice is ignored: the first outcome wins.
  void resolve(T value) const {
    if (settled()) return;
    state_->result.emplace(std::in_place_index<0>, std::move(value));
    state_->deliver();
  }
  void reject(E error) const {
    if (settled()) return;
    state_->result.emplace(std::in_place_index<1>, std::move(error));
    state_->deliver();
  }

 private:
  std::shared_ptr<typename Future<T, E>::State> state_ = std::make_shared<typename Future<T, E>::State>();
};

}  // namespace mv
