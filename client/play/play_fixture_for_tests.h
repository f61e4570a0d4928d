#pragma once
// For the play screens' tests: the fake ports, the services the root would hold, a root state
// the test fills in, and root actions that record what they were asked to do.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/palette.h"
#include "session/root_state.h"
#include "ui/testing/screen.h"

namespace mv::play::testing {

struct PlayFixture {
  explicit PlayFixture(bool desktop = false)
      : screen(desktop), services(std::make_unique<session::Services>(screen.platform, "http://svc")) {
    context.services = services.get();
    context.state = &state;
    context.actions = &actions;
    screen.provide(context);
    actions.notify = [this](std::string text) { toasts.push_back(std::move(text)); };
    actions.onView = [this](const Json& player) { viewed.push_back(player); };
    actions.openPastMatch = [this](const HistoryRow& row) { opened.push_back(row.id); };
    actions.setQueue = [this](session::QueueState q) { state.queue = std::move(q); };
    actions.openInviteDialog = [this] { calls.push_back("openInviteDialog"); };
    actions.closeInviteDialog = [this] { calls.push_back("closeInviteDialog"); };
    actions.onAccepted = [this] { calls.push_back("accepted"); };
    actions.onAcceptFailed = [this] { calls.push_back("acceptFailed"); };
    actions.onReleased = [this] { calls.push_back("released"); };
    actions.onFinished = [this] { calls.push_back("finished"); };
    actions.closeSummary = [this] { calls.push_back("closeSummary"); };
    actions.setInGameName = [this] { calls.push_back("setInGameName"); };
    actions.joinInvite = [this](const session::PartyInvite& i) { calls.push_back("join " + i.inviteId); };
    actions.declineInvite = [this](const session::PartyInvite& i) { calls.push_back("decline " + i.inviteId); };
    actions.setPartyChatOpen = [this](bool open) {
      state.partyChatOpen = open;
      calls.push_back(open ? "openChat" : "closeChat");
    };
  }
  ~PlayFixture() { screen.unmount(); }

  // Opens the bus's socket so that pushed events arrive.
  fake::ScriptedSockets::Socket& socket() {
    if (services->bus.status() == "disconnected") services->bus.connect();
    auto& s = screen.fakes.sockets.last();
    if (services->bus.status() != "connected") s.open();
    return s;
  }
  void push(const Json& event) {
    socket().message(event.dump());
    screen.settle();
  }
  // The messages the client sent down the socket, heartbeats left out.
  std::vector<Json> sent() {
    std::vector<Json> out;
    for (const auto& text : screen.fakes.sockets.last().sent) {
      Json j = Json::parse(text, nullptr, false);
      if (j.is_object() && j.value("type", "") != "heartbeat") out.push_back(j);
    }
    return out;
  }
  // The oldest unanswered call.
  const HttpRequest& pending() { return screen.fakes.http.pending(); }
  std::string pendingPath() {
    const std::string& url = pending().url;
    return url.substr(std::string("http://svc").size());
  }
  void respond(int status, const Json& body) {
    screen.fakes.http.respond(status, body.dump());
    screen.settle();
  }
  int64_t now() { return screen.platform.clock.nowMs(); }
  // The service's error body.
  static Json failure(const std::string& code, const std::string& message) { return {{"error", code}, {"message", message}}; }
  // Date-time text of a moment, as the service writes it.
  static std::string iso(int64_t ms) {
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
    return out;
  }

  ui::testing::Screen screen;
  std::unique_ptr<session::Services> services;
  session::RootState state;
  session::RootActions actions;
  session::RootContext context;
  std::vector<std::string> toasts, calls, opened;
  std::vector<Json> viewed;
};

}  // namespace mv::play::testing

namespace mv::play::testing {
// The first node below (or at) node that carries the class.
inline ui::testing::DomNode* findByClass(ui::testing::DomNode* node, const std::string& cls) {
  if (!node->isText && (" " + node->className + " ").find(" " + cls + " ") != std::string::npos) return node;
  for (auto* child : node->children)
    if (auto* found = findByClass(child, cls)) return found;
  return nullptr;
}
// The value of one declaration of a node's inline style.
inline std::string styleOf(const ui::testing::DomNode* node, const std::string& property) {
  std::string style = node->style, key = property + ":";
  size_t at = 0, found = std::string::npos;
  while ((at = style.find(key, at)) != std::string::npos) {
    if (at == 0 || style[at - 1] == ';' || style[at - 1] == ' ') found = at;
    at += key.size();
  }
  if (found == std::string::npos) return "";
  size_t start = found + key.size(), end = style.find(';', start);
  std::string v = style.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!v.empty() && v.front() == ' ') v.erase(v.begin());
  return v;
}

// A match of ten: u1 (the user) and four more on team 1, five on team 2.
inline MatchRecord tenPlayerMatch(const std::string& id = "m1", const std::string& type = "PUG") {
  MatchRecord m;
  m.id = id;
  m.type = type;
  m.region = "eu";
  m.state = "ACCEPTING";
  for (int i = 1; i <= 10; ++i) {
    Json p{{"userId", "u" + std::to_string(i)}, {"id", "u" + std::to_string(i)},
           {"discordName", "player" + std::to_string(i)}, {"inGameName", "P" + std::to_string(i)},
           {"avatarColor", AvatarPalette[0]}, {"tier", "B"}, {"placementsRemaining", 0}};
    (i <= 5 ? m.team1 : m.team2).push_back(p);
  }
  m.captain1 = "u1";
  m.captain2 = "u6";
  return m;
}
}  // namespace mv::play::testing
