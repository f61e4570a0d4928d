#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace mv::host::win {

// The session token, encrypted with DPAPI for the signed-in user (user scope), in one file.
// Nothing is ever written in the clear; a file that does not decrypt reads as no token.
class DpapiSessionStore {
 public:
  // `file` is usually %LOCALAPPDATA%\<application identifier>\session.bin.
  DpapiSessionStore(std::filesystem::path file, std::string appId);
  std::optional<std::string> get();
  // Throws mv::host::Error when the token could not be stored.
  void set(const std::string& token);
  void remove();

 private:
  std::filesystem::path file_;
  std::string entropy_;
};

}  // namespace mv::host::win
