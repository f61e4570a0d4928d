/*
 * Draws the user to a found match by sound, window, title and notification. request() takes one of
 * two paths: with a host bridge it runs the window steps in a chain, otherwise it flashes the
 * title of a hidden page and notifies if permitted. saved_ holds the title to put back and also
 * marks a flash as running.
 */
#include "session/attention.h"

#include <memory>

#include "core/text.h"

namespace mv::session {

void matchChime(PageServices& page) {
  try {
    std::vector<Tone> tones;
    for (int i = 0; i < 2; ++i) {
      Tone t;
      t.frequencyHz = i == 0 ? 660 : 880;
      t.startS = i * 0.13;
      t.peakGain = 0.22;
      t.attackS = 0.015;
      t.releaseEndS = 0.12;
      t.stopS = 0.14;
      t.wave = "triangle";
      tones.push_back(t);
    }
    page.playTones(tones, 800);
  } catch (...) {
  }
}

void askNotificationPermission(const Platform& platform) {
  if (platform.desktop()) return;
  try {
    if (platform.page.notificationPermission() != NotificationPermission::Default) return;
    // The answer is not kept, since request() reads the permission afresh each time.
    platform.page.requestNotificationPermission().then([](NotificationPermission) {}, [](std::string) {});
  } catch (...) {
  }
}

namespace {
// Restore, focus, then ask for attention, one after the other; a failed step does not stop
// the next.
void raiseWindow(HostBridge& bridge, size_t step) {
  static const char* const kOps[] = {"window.unminimize", "window.setFocus", "window.requestUserAttention"};
  if (step >= std::size(kOps)) return;
  auto next = [&bridge, step] { raiseWindow(bridge, step + 1); };
  try {
    Json args = step == 2 ? Json{{"kind", "critical"}} : Json::object();
    bridge.invoke(kOps[step], args).then([next](Json) { next(); }, [next](std::string) { next(); });
  } catch (...) {
    // A call that throws moves on to the next step just like one that fails later.
    next();
  }
}
}  // namespace

void Attention::request() {
  if (platform_.bridge) {
    raiseWindow(*platform_.bridge, 0);
    return;
  }
  PageServices& page = platform_.page;
  if (page.visible()) return;
  // Started before the notification, so a failure there does not cost the flash.
  flashTitle();
  try {
    if (page.notificationPermission() == NotificationPermission::Granted)
      page.showNotification({localize("Match found"), localize("Accept before the timer runs out."), "mv-match-found", true});
  } catch (...) {
  }
}

void Attention::flashTitle() {
  PageServices& page = platform_.page;
  // Puts the real title back before it is saved again; otherwise "Match found!" could be saved as
  // the title to restore.
  if (saved_) stopFlash();
  saved_ = page.title();
  showingAlert_ = false;
  auto toggle = [this] {
    showingAlert_ = !showingAlert_;
    platform_.page.setTitle(showingAlert_ ? localize("Match found!") : *saved_);
  };
  toggle();
  flash_.every(kTitleFlashMs, toggle);
  flash_.after(kTitleFlashForMs, [this] { stopFlash(); });
  flash_.own(page.onVisibilityChange([this](bool visible) {
    if (visible) stopFlash();
  }));
}

void Attention::stopFlash() {
  if (!saved_) return;
  // Copied before the reset, and the timers end before the title is set, so no later toggle can
  // read an empty saved_ or overwrite the restored title.
  std::string title = *saved_;
  saved_.reset();
  flash_.end();
  platform_.page.setTitle(title);
}

}  // namespace mv::session
