#pragma once
#include <optional>
#include <string>

namespace mv::host::gtk {

// The session token's protected home. Calls block; the bridge runs them off the main thread.
class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // Nullopt when nothing is stored or no keyring is reachable.
  virtual std::optional<std::string> get() = 0;
  // Throws mv::host::Error when the token could not be stored.
  virtual void set(const std::string& token) = 0;
  virtual void remove() = 0;
};

// The user's keyring through libsecret (Secret Service): one schema, one item.
class SecretServiceStore : public SessionStore {
 public:
  explicit SecretServiceStore(std::string appId);
  std::optional<std::string> get() override;
  void set(const std::string& token) override;
  void remove() override;

 private:
  std::string schemaName_;
};

}  // namespace mv::host::gtk
