#pragma once
// The session token of desktop mode. It lives in the host's protected store; the client keeps
// an in-memory copy, loaded once at start, so that every call reads it synchronously. In web
// mode no token is kept: the service's cookie travels with every call's credentials.
#include <memory>
#include <optional>
#include <string>

#include "platform/ports.h"

namespace mv {

class SessionStore {
 public:
  // Where an earlier version left the token in the clear.
  static constexpr const char* kLegacyKey = "mv_session_token";

  explicit SessionStore(Platform platform) : platform_(platform) {}

  // Reads the protected store once, moving a token left in key-value storage into it.
  // Settles after the copy is in memory; failures of either store read as no token.
  Future<Unit, Unit> load();

  // The token, or none.
  std::optional<std::string> read() const { return state_->token; }

  // A non-empty token is stored; an empty or absent one removes it. Failures are ignored.
  void write(const std::optional<std::string>& token);

 private:
  struct State {
    std::optional<std::string> token;
    int writes = 0;  // a write during the load wins over what the load finds
  };
  Platform platform_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace mv
