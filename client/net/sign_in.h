#pragma once
// Sign-in with Discord, which always runs in a real browser. Desktop: a one-time hand-off
// opened in the system browser and polled until it yields a session token. Web: the page goes
// to the service's sign-in page, which brings the browser back with its cookie.
#include <memory>
#include <optional>
#include <string>

#include "net/api_client.h"
#include "net/bus.h"
#include "net/session_store.h"
#include "platform/function.h"
#include "platform/ports.h"

namespace mv {

// Cancels one sign-in attempt; copies share it.
class CancelSignal {
 public:
  void cancel() { *cancelled_ = true; }
  bool cancelled() const { return *cancelled_; }
  bool operator==(const CancelSignal& o) const { return cancelled_ == o.cancelled_; }

 private:
  std::shared_ptr<bool> cancelled_ = std::make_shared<bool>(false);
};

inline constexpr int64_t kHandoffPollMs = 1500;

using Opener = mv::Function<Future<Unit, Unit>(const std::string& url)>;

// Hands an outside address to the system browser through the host; when that is not possible,
// opens it in a new browsing context. Resolves once it is handed on.
Future<Unit, Unit> openExternal(const Platform& platform, const std::string& url);

// Starts a hand-off, opens its page and polls every pollMs until it yields a token, which it
// writes to the session store. Fails with CANCELLED, LOGIN_TIMEOUT or the service's error.
Future<std::string, ApiError> desktopHandoff(const Platform& platform, const ApiClient& api, SessionStore& session,
                                             Opener opener, CancelSignal signal, int64_t pollMs = kHandoffPollMs);

// Desktop: the hand-off, then the bus connects, resolving to the token. Web: the page leaves
// for the service's sign-in page and the future never settles.
Future<std::string, ApiError> signIn(const Platform& platform, const ApiClient& api, SessionStore& session,
                                     RealtimeBus& bus, CancelSignal signal);

}  // namespace mv
