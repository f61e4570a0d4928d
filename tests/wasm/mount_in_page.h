#pragma once
// How every test page starts: the browser's ports, the page's #root, one runtime showing the
// page's root component. The test pages are one program; each page names its root in the
// data-page attribute of its <html>, which test_pages_start.js hands to main.
#include <string_view>

#include "platform/browser/browser_platform.h"
#include "ui/runtime.h"

namespace mv::test_pages {

template <class Root>
int mountInPage() {
  static mv::browser::BrowserPlatform ports;
  static mv::browser::BrowserDom dom;
  if (!dom.attach("root")) return 1;
  static ui::Runtime runtime(ports.platform(), dom);
  dom.route(runtime);
  runtime.mount<Root>();
  return 0;
}

// Each page's start, defined beside its root component.
int startRuntimeProbe();
int startErrorScreen();
int startFatal();

}  // namespace mv::test_pages
