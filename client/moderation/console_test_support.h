#pragma once
// For the console's screen tests: a panel mounted under the services the root offers, on the
// fake ports, with the toasts and opened profiles it reports kept for the test to read.
#include <string>
#include <vector>

#include "moderation/console_panel.h"
#include "session/root_state.h"
#include "ui/testing/screen.h"

namespace mv::moderation::testing {

inline constexpr const char* kBase = "http://svc";

struct ConsoleScreen {
  ConsoleScreen() { screen.provide(context); }
  ~ConsoleScreen() { screen.unmount(); }

  Notify notify() {
    return [this](std::string text) { toasts.push_back(std::move(text)); };
  }
  ViewPlayer onView() {
    return [this](const Json& player) { viewed.push_back(player); };
  }
  // The requests sent so far to a path (base URL left off), in order.
  std::vector<mv::HttpRequest> sentTo(const std::string& method, const std::string& path) {
    std::vector<mv::HttpRequest> out;
    for (const auto& r : screen.fakes.http.sent())
      if (r.method == method && r.url == kBase + path) out.push_back(r);
    return out;
  }
  Json bodyOf(const mv::HttpRequest& r) { return r.body ? Json::parse(*r.body) : Json(); }
  // Answers the oldest unanswered call.
  void respond(int status, const Json& body) { screen.fakes.http.respond(status, body.dump()); }
  void route(const std::string& method, const std::string& path, int status, const Json& body) {
    screen.fakes.http.route(method, path, status, body.dump());
  }
  std::string lastToast() const { return toasts.empty() ? "" : toasts.back(); }

  ui::testing::Screen screen;
  session::Services services{screen.platform, kBase};
  session::RootContext context{&services};
  std::vector<std::string> toasts;
  std::vector<Json> viewed;
};

inline SelfPlayer gameMaster(std::string id = "gm1", std::string role = "game_master") {
  SelfPlayer me;
  me.id = std::move(id);
  me.discordName = "gm.mira";
  me.inGameName = "Mira";
  me.isGameMaster = true;
  me.role = std::move(role);
  return me;
}

inline Json refusal(const std::string& message) { return Json{{"error", "FORBIDDEN"}, {"message", message}}; }

}  // namespace mv::moderation::testing
