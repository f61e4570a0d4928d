#pragma once
// Bringing a found match to the user's notice: a two-tone chime, and the window raised
// (desktop) or the title flashed with a notification (web, while the page is hidden).
#include <optional>
#include <string>

#include "platform/ports.h"
#include "ui/scope.h"

namespace mv::session {

inline constexpr int64_t kTitleFlashMs = 900;
inline constexpr int64_t kTitleFlashForMs = 20000;

// 660 Hz then 880 Hz, 130 ms apart; silent when the page has no audio.
void matchChime(PageServices& page);

// Asks for the notification permission once, in web mode, when never asked.
void askNotificationPermission(const Platform& platform);

// Owns the title flash, so it stops with its owner.
class Attention {
 public:
  explicit Attention(Platform platform) : platform_(platform), flash_(&platform.timers) {}
  ~Attention() { stopFlash(); }
  void request();
  void flashTitle();
  void stopFlash();
  bool flashing() const { return saved_.has_value(); }

 private:
  Platform platform_;
  ui::Scope flash_;
  std::optional<std::string> saved_;
  bool showingAlert_ = false;
};

}  // namespace mv::session
