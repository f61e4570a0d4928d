#pragma once
// For screen tests: the application root on the fake ports with the services main wires, and
// a teardown that unmounts the root before the services it uses go.
#include <memory>

#include "app/app_root.h"
#include "ui/testing/screen.h"

namespace mv::app {

struct RootScreen {
  explicit RootScreen(bool desktop = false)
      : screen(desktop), services(std::make_unique<session::Services>(screen.platform, "http://svc")) {
    screen.fakes.http.route("GET", "/config", 200, "{}");
    screen.fakes.http.route("GET", "/me", 401, "{}");
    if (desktop) screen.fakes.bridge.answers["updater.check"] = nullptr;
  }
  ~RootScreen() { screen.runtime().unmount(); }
  AppRoot& mount() {
    root = &screen.mount<AppRoot>({services.get()});
    screen.settle();
    return *root;
  }

  ui::testing::Screen screen;
  std::unique_ptr<session::Services> services;
  AppRoot* root = nullptr;
};

}  // namespace mv::app
