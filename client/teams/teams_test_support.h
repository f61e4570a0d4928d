#pragma once
// For the teams and scrims screen tests: the application root signed in on the fake ports,
// the service's answers routed by path, pushed events, and builders of the service's records.
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/root_screen_for_tests.h"

namespace mv::teams::testing {

using Json = nlohmann::json;

inline Json member(const std::string& id, const std::string& name, const std::string& role = "member",
                   bool starter = false) {
  return {{"userId", id},    {"discordName", name + "#1"}, {"inGameName", name}, {"avatarUrl", nullptr},
          {"isGameMaster", false}, {"tier", "B2"}, {"placementsRemaining", 0}, {"isStarter", starter},
          {"role", role}};
}

// A team with the given roster (the signed-in player is "u1").
inline Json team(const Json& members, bool open = true, Json note = nullptr) {
  return {{"id", "t1"}, {"tag", "KITE"}, {"name", "Kite Runners"}, {"region", "eu"},
          {"members", members}, {"note", note}, {"applicationsOpen", open}};
}

inline Json teamState(Json team = nullptr, Json role = nullptr, Json applications = Json::array(),
                      Json myApplication = nullptr) {
  return {{"team", team}, {"role", role}, {"applications", applications}, {"myApplication", myApplication}};
}

inline Json listing(const std::string& id, const std::string& name, const std::string& region, int members,
                    bool open = true) {
  return {{"id", id},        {"tag", name.substr(0, 3)}, {"name", name},   {"region", region},
          {"memberCount", members}, {"tier", "A1"},            {"applicationsOpen", open}};
}

// The floating layer (the backdrop) a dialog sits on.
inline ui::testing::Element layerOf(ui::testing::Screen& screen, const ui::testing::Element& dialog) {
  for (auto* n = dialog.node().parent; n; n = n->parent)
    if (n->hasAttr("data-layer")) return ui::testing::Element(screen, *n);
  throw std::logic_error("the dialog sits on no layer");
}

// The root signed in as "u1" with its socket open, on the given tab ("Teams", "Scrims").
struct SignedIn : app::RootScreen {
  explicit SignedIn(const char* tab = nullptr) {
    route("GET", "/me", {{"userId", "u1"}, {"discordName", "kite#1"}, {"inGameName", "Kite"}, {"tier", "B2"}});
    route("GET", "/party/invites", Json::array());
    route("GET", "/me/history?limit=25", Json::array());
    route("GET", "/scrims", {{"listings", Json::array()}, {"pendingLineup", nullptr}});
    route("GET", "/party", {{"partyId", nullptr}, {"members", Json::array()}});
    mount();
    screen.getByRole("button", "Yes").click();
    screen.fakes.sockets.last().open();
    screen.settle();
    if (tab) openTab(tab);
  }
  void route(const std::string& method, const std::string& path, const Json& body, int status = 200) {
    screen.fakes.http.route(method, path, status, body.dump());
  }
  void openTab(const char* tab) { screen.getByRole("button", tab).click(); }
  void push(const Json& event) {
    screen.fakes.sockets.last().message(event.dump());
    screen.settle();
  }
  // The requests sent so far with this method to a URL ending in path.
  std::vector<HttpRequest> sent(const std::string& method, const std::string& path) const {
    std::vector<HttpRequest> out;
    for (const auto& r : screen.fakes.http.sent())
      if (r.method == method && r.url.size() >= path.size() && r.url.ends_with(path)) out.push_back(r);
    return out;
  }
  Json lastBody(const std::string& method, const std::string& path) const {
    auto list = sent(method, path);
    if (list.empty() || !list.back().body) return nullptr;
    return Json::parse(*list.back().body, nullptr, false);
  }
};

}  // namespace mv::teams::testing
