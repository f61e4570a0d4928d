#pragma once
// Ticker: redraws the screen that holds it every 500 ms while active, so clocks and countdowns
// computed from the current time advance. Its timer belongs to the holder's life() scope, so it
// stops when the screen closes; turning the flag off stops it at once.
//
//   ticker.set(queued, life(), [this] { update(); });   // from render() or wherever the flag changes
#include <memory>
#include <optional>

#include "platform/function.h"
#include "ui/scope.h"

namespace mv::widgets {

class Ticker {
 public:
  static constexpr int64_t kPeriodMs = 500;

  void set(bool active, ui::Scope& life, mv::Function<void()> redraw);
  bool active() const { return timer_ && ended_ && !*ended_; }

 private:
  std::optional<TimerId> timer_;
  ui::Scope* scope_ = nullptr;
  // Set when the scope ends, so a closed screen's ticker knows its timer is gone.
  std::shared_ptr<bool> ended_;
};

}  // namespace mv::widgets
