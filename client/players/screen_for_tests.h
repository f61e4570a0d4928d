#pragma once
// For the players screens' tests: a Screen on the fake ports with the root's context provided
// (services, state, actions), the actions recording what the screen asked of the root.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/root_state.h"
#include "ui/testing/screen.h"

namespace mv::players {

struct PlayersScreen {
  static constexpr const char* kBase = "http://svc";

  PlayersScreen() : services(std::make_unique<session::Services>(screen.platform, kBase)) {
    actions.notify = [this](std::string text) { toasts.push_back(std::move(text)); };
    actions.onView = [this](const Json& player) { viewed.push_back(player); };
    actions.openPastMatch = [this](const HistoryRow& row) { opened.push_back(row.id); };
    actions.refreshPlayer = [this] { ++refreshes; };
    actions.onNameSaved = [this] { ++refreshes; };
    actions.onNameLater = [this] { ++laters; };
    context.services = services.get();
    context.state = &state;
    context.actions = &actions;
    screen.provide(context);
  }
  ~PlayersScreen() { screen.runtime().unmount(); }

  // The path and query of the oldest unanswered call, without the base.
  std::string pendingUrl(size_t i = 0) const {
    std::string url = screen.fakes.http.pending(i).url;
    return url.rfind(kBase, 0) == 0 ? url.substr(std::string(kBase).size()) : url;
  }
  std::string pendingMethod(size_t i = 0) const { return screen.fakes.http.pending(i).method; }
  void respond(int status, const Json& body) { screen.fakes.http.respond(status, body.dump()); }
  // Answers every waiting call, oldest first, by its path and query; a call not listed fails
  // the test.
  void serve(const std::map<std::string, std::pair<int, Json>>& answers) {
    while (screen.fakes.http.pendingCount()) {
      auto it = answers.find(pendingUrl());
      if (it == answers.end()) throw std::logic_error("no answer for " + pendingMethod() + " " + pendingUrl());
      respond(it->second.first, it->second.second);
    }
  }
  // The backdrop of the open dialog: the floating layer around it.
  ui::testing::Element backdrop() {
    auto* n = &screen.getByRole("dialog").node();
    while (n && !n->hasAttr("data-layer")) n = n->parent;
    if (!n) throw std::logic_error("the dialog has no backdrop");
    return ui::testing::Element(screen, *n);
  }
  // The JSON body of the oldest unanswered call.
  Json pendingBody(size_t i = 0) const {
    const auto& body = screen.fakes.http.pending(i).body;
    return body ? Json::parse(*body) : Json();
  }
  void fail(int status, const std::string& code, const std::string& message) {
    respond(status, Json{{"error", code}, {"message", message}});
  }

  ui::testing::Screen screen;
  std::unique_ptr<session::Services> services;
  session::RootState state;
  session::RootActions actions;
  session::RootContext context;
  std::vector<std::string> toasts;
  std::vector<Json> viewed;
  std::vector<std::string> opened;
  int refreshes = 0;
  int laters = 0;
};

}  // namespace mv::players
