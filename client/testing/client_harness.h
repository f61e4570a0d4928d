#pragma once
// ClientHarness: one screen test's world. A Screen on the fake ports, the services the root
// would hold, a root state the test fills in and root actions that record what the screen
// asked of the root, all offered to the mounted tree as the root offers them:
//
//   ClientHarness c;
//   c.screen.mount<QueuePanel>(props);
//   c.screen.getByRole("button", "Queue solo").click();
//   EXPECT_EQ(c.pending().path, "/queue/join");
//   c.fail(503, "UNAVAILABLE", "The queue is closed");    // renders what the answer changed
//   EXPECT_EQ(c.toasts, std::vector<std::string>{"The queue is closed"});
//   c.push({{"type", "queue.counts"}});                   // a pushed event, rendered at once
//
// Calls read as the service sees them: method, path (with its query, the base URL left off)
// and body as JSON.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"
#include "session/root_state.h"
#include "ui/testing/screen.h"

namespace mv::testing {

// One call to the service.
struct Call {
  std::string method;
  std::string path;  // with its query, the base URL left off
  Json body;         // null when it has none
};

class ClientHarness {
 public:
  static constexpr const char* kBaseUrl = "http://svc";

  explicit ClientHarness(bool desktop = false);
  ~ClientHarness();
  ClientHarness(const ClientHarness&) = delete;
  ClientHarness& operator=(const ClientHarness&) = delete;

  // --- The service's routes ---
  // Unanswered calls, oldest first.
  size_t pendingCount() const { return screen.fakes.http.pendingCount(); }
  Call pending(size_t i = 0) const;
  // The calls sent so far (answered or not) with this method to this path, in order.
  std::vector<Call> sent(const std::string& method, const std::string& path) const;
  // The latest of them; a call never sent reads as an empty one (no method, null body).
  Call lastSent(const std::string& method, const std::string& path) const;
  // Answers every later call to the path (its end, query included) by itself.
  void route(const std::string& method, const std::string& path, const Json& body, int status = 200);
  // Answers the oldest unanswered call.
  void respond(int status, const Json& body);
  // Answers it with the service's error body.
  void fail(int status, const std::string& code, const std::string& message);
  // Fails it in transport, as when the service cannot be reached.
  void failNetwork(const std::string& message = "network down");
  // Answers every waiting call, oldest first, by its path; a call not listed fails the test.
  void serve(const std::map<std::string, std::pair<int, Json>>& answers);
  // The service's error body.
  static Json failure(const std::string& code, const std::string& message);

  // --- The realtime channel ---
  // Connects the bus and opens its socket as the service would; returns the socket.
  fake::ScriptedSockets::Socket& socket();
  // Pushes an event down the socket, opening it first when it is not.
  void push(const Json& event);
  // The messages the client sent up the socket, heartbeats left out.
  std::vector<Json> sentMessages();

  // --- The clock ---
  int64_t now() const { return screen.platform.clock.nowMs(); }
  // Date-time text of a moment, as the service writes it.
  static std::string iso(int64_t ms);

  // --- What the screen asked of the root ---
  // How many times an action without a payload was asked for (see the names in calls).
  int count(std::string_view call) const;
  std::string lastToast() const { return toasts.empty() ? "" : toasts.back(); }

  // The floating layer (the backdrop) a dialog sits on.
  ui::testing::Element layerOf(const ui::testing::Element& dialog);

  ui::testing::Screen screen;
  session::Services services;
  session::RootState state;
  session::RootActions actions;
  session::RootContext context;
  std::vector<std::string> toasts;  // notify
  std::vector<Json> viewed;         // onView
  std::vector<std::string> opened;  // openPastMatch: the match ids
  // Every other action by name ("accepted", "refreshPlayer", "join i1", "openChat", …).
  std::vector<std::string> calls;

 private:
  Call callOf(const HttpRequest& request) const;
};

}  // namespace mv::testing
