#pragma once
// For screen tests that reach their screen through the whole application: the root on the
// harness, mounted as main mounts it, with the calls it makes at start-up answered as for a
// visitor not signed in (no settings; on the desktop, no update) until the test routes them.
#include "app/app_root.h"
#include "platform/json.h"
#include "testing/client_harness.h"

namespace mv::app {

struct RootScreen : mv::testing::ClientHarness {
  explicit RootScreen(bool desktop = false) : ClientHarness(desktop) {
    route("GET", "/config", Json::object());
    route("GET", "/me", Json::object(), 401);
    if (desktop) screen.fakes.bridge.answers["updater.check"] = nullptr;
  }
  AppRoot& mount() {
    root = &screen.mount<AppRoot>({&services});
    screen.settle();
    return *root;
  }
  // The lists the root loads once signed in, empty; the party its id alone (null: none).
  void routeSession(const Json& partyId = nullptr) {
    route("GET", "/party/invites", Json::array());
    route("GET", "/me/history?limit=25", Json::array());
    route("GET", "/scrims", {{"listings", Json::array()}, {"pendingLineup", nullptr}});
    route("GET", "/party", {{"partyId", partyId}, {"members", Json::array()}});
    route("POST", "/auth/logout", nullptr, 204);
  }
  void routeSignedIn(const Json& me, const Json& partyId = nullptr) {
    route("GET", "/me", me);
    routeSession(partyId);
  }

  AppRoot* root = nullptr;
};

}  // namespace mv::app
