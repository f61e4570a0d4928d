#pragma once
// The ports over the browser's APIs, and the DOM backend that hands each frame's patch to the
// page's interpreter in one call.
#include <memory>

#include "platform/ports.h"
#include "ui/patch.h"
#include "ui/runtime.h"

namespace mv::browser {

class BrowserDom : public ui::DomBackend {
 public:
  // Renders into the element with this id; false when the page has none.
  bool attach(const char* elementId);
  void apply(const ui::PatchBuffer& patch) override;
  // DOM events go to this runtime.
  void route(ui::Runtime& runtime) { runtime_ = &runtime; }
  ui::Runtime* runtime() const { return runtime_; }

 private:
  ui::Runtime* runtime_ = nullptr;
};

// Every browser port, with the host's when the page runs inside the desktop host.
class BrowserPlatform {
 public:
  BrowserPlatform();
  ~BrowserPlatform();
  Platform& platform() { return *platform_; }
  bool desktop() const { return platform_->desktop(); }

  struct Impl;  // the ports themselves; the page's callbacks reach them

 private:
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace mv::browser
