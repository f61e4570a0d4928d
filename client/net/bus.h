#pragma once
// The realtime bus: owns the one socket to the service (token, heartbeat, reconnection with a
// randomised growing delay), turns frames into events, and is the client's internal event
// channel for connection status, session expiry and a refused client version.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/session_store.h"
#include "platform/function.h"
#include "platform/ports.h"

namespace mv {

class RealtimeBus {
 public:
  using ListenerFn = mv::Function<void(const Json& event)>;
  // A listener's identity: the same pointer added twice is held once.
  using Listener = std::shared_ptr<ListenerFn>;

  static constexpr int64_t kHeartbeatMs = 5000;
  static constexpr int64_t kBaseDelayMs = 500;
  static constexpr int64_t kMaxDelayMs = 15000;
  static constexpr int kSessionRefused = 4401;

  // random gives numbers from 0 up to but not including 1; a seeded generator by default.
  RealtimeBus(Platform platform, std::string baseUrl, const SessionStore& session,
              mv::Function<double()> random = {});
  ~RealtimeBus();
  RealtimeBus(const RealtimeBus&) = delete;
  RealtimeBus& operator=(const RealtimeBus&) = delete;

  Unsubscribe on(Listener listener);
  Unsubscribe on(ListenerFn listener) { return on(std::make_shared<ListenerFn>(std::move(listener))); }
  void emit(const Json& event);

  void connect();
  void disconnect();
  // Sends while the socket is open; otherwise the message is dropped.
  void send(const Json& message);
  const std::string& status() const { return status_; }
  // When the next reconnection attempt is due (ms since the epoch); none while none is planned.
  std::optional<int64_t> nextAttemptAt() const { return nextAttemptAt_; }

  // The socket address for a token (none: left out of the query).
  std::string socketUrl(const std::optional<std::string>& token) const;

 private:
  void setStatus(const std::string& status);
  void onOpen(uint64_t generation);
  void onFrame(uint64_t generation, const std::string& text);
  void onClose(uint64_t generation, int code);
  void stopHeartbeat();
  void scheduleReconnect();
  void cancelReconnect();
  void dropSocket();

  Platform platform_;
  std::string baseUrl_;
  const SessionStore& session_;
  mv::Function<double()> random_;

  std::vector<Listener> listeners_;
  std::unique_ptr<WebSocketConnection> socket_;
  uint64_t generation_ = 0;  // names the current socket; handlers of older ones compare unequal
  std::optional<TimerId> heartbeat_;
  std::optional<TimerId> reconnectTimer_;
  int attempts_ = 0;
  std::optional<int64_t> nextAttemptAt_;
  bool closedByUs_ = false;
  std::string status_ = "disconnected";
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mv
