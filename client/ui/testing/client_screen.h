#pragma once
// ClientScreen: a Screen with the client's service stack wired to the fakes — the session
// store, the realtime bus and the API client — each offered to the mounted tree through
// find<T>(), so a screen test starts in one line:
//
//   ClientScreen screen;
//   screen.mount<QueuePanel>(props);
//   screen.fakes.http.respond(200, R"({"counts":{}})");  // renders what the answer changed
//   screen.push({{"type", "queue.counts"}, {"counts", {{"eu", 3}}}});
#include <string>

#include "net/api_client.h"
#include "net/bus.h"
#include "net/session_store.h"
#include "ui/testing/screen.h"

namespace ui::testing {

class ClientScreen : public Screen {
 public:
  static constexpr const char* kBaseUrl = "http://127.0.0.1:8787";

  explicit ClientScreen(bool desktop = false, std::string baseUrl = kBaseUrl);
  ~ClientScreen();

  mv::SessionStore session;
  mv::RealtimeBus bus;  // its reconnection delays are fixed (no randomness) in tests
  mv::ApiClient api;

  // Connects the bus and opens its socket as the service would; returns the socket.
  mv::fake::ScriptedSockets::Socket& connectBus();
  // Pushes an event down the bus's socket, connecting it first when it is not.
  void push(const mv::Json& event);
  // Answers the oldest unanswered call with a JSON body.
  void respond(int status, const mv::Json& body);
};

}  // namespace ui::testing
