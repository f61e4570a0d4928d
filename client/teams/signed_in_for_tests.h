#pragma once
// For the teams and scrims screen tests: the service's team records, and the application root
// signed in on the harness.
#include <string>

#include "app/root_screen_for_tests.h"
#include "platform/json.h"

namespace mv::teams::testing {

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

// The root signed in as "u1" with its socket open, on the given tab ("Teams", "Scrims").
struct SignedIn : app::RootScreen {
  explicit SignedIn(const char* tab = nullptr) {
    routeSignedIn({{"userId", "u1"}, {"discordName", "kite#1"}, {"inGameName", "Kite"}, {"tier", "B2"}});
    mount();
    screen.getByRole("button", "Yes").click();
    socket();
    if (tab) openTab(tab);
  }
  void openTab(const char* tab) { screen.getByRole("button", tab).click(); }
};

}  // namespace mv::teams::testing
