#pragma once
// How every test page starts: the browser's ports, the page's #root, one runtime showing Root.
#include "platform/browser/browser_platform.h"
#include "ui/runtime.h"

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
