#pragma once
// mv::Function: a callable of one signature, used across the client where std::function would be.
// Copies share one target through a count instead of copying the captures, so every stored
// lambda type costs two small functions (call and drop) where std::function emits seven (two
// clones, destroy, destroy-and-free, target, two destructors): a tenth of the client's code.
// The count is not atomic: the client runs on one thread. A `mutable` lambda's state is shared
// by the copies of the Function holding it.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace mv {

template <class Signature>
class Function;

template <class R, class... Args>
class Function<R(Args...)> {
 public:
  Function() noexcept = default;
  Function(std::nullptr_t) noexcept {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Function> && std::is_invocable_r_v<R, D&, Args...>>>
  // Allocating the target fails only when memory is gone, which ends the client anyway; being
  // noexcept spares every call site that builds a handler its unwinding code.
  Function(F&& f) noexcept {
    // An empty source (a null function pointer, an empty std::function) gives an empty Function.
    if constexpr (std::is_constructible_v<bool, const D&>) {
      if (!static_cast<bool>(f)) return;
    }
    box_ = new Target<D>(std::forward<F>(f));
  }

  Function(const Function& other) noexcept : box_(other.box_) {
    if (box_) ++box_->refs;
  }
  Function(Function&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  Function& operator=(const Function& other) noexcept {
    Function(other).swap(*this);
    return *this;
  }
  Function& operator=(Function&& other) noexcept {
    Function(std::move(other)).swap(*this);
    return *this;
  }
  Function& operator=(std::nullptr_t) noexcept {
    Function().swap(*this);
    return *this;
  }
  template <class F, class = decltype(Function(std::declval<F>()))>
  Function& operator=(F&& f) {
    Function(std::forward<F>(f)).swap(*this);
    return *this;
  }
  ~Function() {
    if (box_ && --box_->refs == 0) box_->drop(box_);
  }

  void swap(Function& other) noexcept { std::swap(box_, other.box_); }
  explicit operator bool() const noexcept { return box_ != nullptr; }
  friend bool operator==(const Function& f, std::nullptr_t) noexcept { return !f.box_; }

  R operator()(Args... args) const {
    if (!box_) throw std::bad_function_call();
    // The box may be the last owner of the Function that holds it (a callback that clears
    // itself): it stays alive until the call returns.
    Function keep(*this);
    return box_->call(box_, std::forward<Args>(args)...);
  }

 private:
  struct Box {
    R (*call)(Box*, Args&&...);
    void (*drop)(Box*);
    unsigned refs = 1;
  };
  template <class D>
  struct Target : Box {
    template <class F>
    explicit Target(F&& f) : Box{&invoke, &destroy}, fn(std::forward<F>(f)) {}
    static R invoke(Box* box, Args&&... args) {
      if constexpr (std::is_void_v<R>) {
        std::invoke(static_cast<Target*>(box)->fn, std::forward<Args>(args)...);
      } else {
        return std::invoke(static_cast<Target*>(box)->fn, std::forward<Args>(args)...);
      }
    }
    static void destroy(Box* box) { delete static_cast<Target*>(box); }
    D fn;
  };

  Box* box_ = nullptr;
};

}  // namespace mv
