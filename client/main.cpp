// The browser entry: checks the build settings, wires the browser ports, reads the mode once,
// and mounts the root.
#include <exception>

#include "app/app_root.h"
#include "core/game_config.h"
#include "platform/browser/browser_platform.h"
#include "ui/runtime.h"

namespace {
// Invalid build settings stop the start: their message is the page's only text.
struct StartFailure : ui::Widget<std::string> {
  ui::Node render() override { return ui::text(props()); }
};
}  // namespace

int main() {
  // They live as long as the page: the runtime keeps running after main returns.
  static mv::browser::BrowserPlatform ports;
  auto& page = ports.platform().page;
  try {
    static mv::browser::BrowserDom dom;
    if (!dom.attach("root")) {
      page.log(mv::LogLevel::Error, "the page has no element with the id \"root\"");
      return 1;
    }
    static ui::Runtime runtime(ports.platform(), dom);
    dom.route(runtime);
    try {
      mv::validateBuildSettings();
    } catch (const mv::InvalidSetting& e) {
      page.log(mv::LogLevel::Error, e.what());
      runtime.mount<StartFailure>(e.what());
      return 1;
    }
    runtime.mount<mv::app::ClientCatcher>();
  } catch (const std::exception& e) {
    page.log(mv::LogLevel::Error, std::string("the client failed to start: ") + e.what());
    return 1;
  }
  return 0;
}
