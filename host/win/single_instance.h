#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mv::host::win {

// What a second start hands to the running instance.
struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
};

// The named mutex and the hidden message-only window, both named from the application
// identifier. The first start owns them; a later one hands its command line over and ends.
class SingleInstance {
 public:
  using Handler = std::function<void(const HandOver&)>;

  // Takes the lock, or hands `self` to the running instance. Null when this process is the
  // second one (its hand-over was sent, or the first could not be reached); it exits with 0.
  // Throws mv::host::Error when the lock cannot be made at all.
  static std::unique_ptr<SingleInstance> acquire(const std::string& appId, const HandOver& self, Handler onHandOver);
  ~SingleInstance();

  static std::wstring mutexName(const std::string& appId);
  static std::wstring windowClass(const std::string& appId);

  // The message's layout: a tag, then UTF-8 JSON {args, cwd}. Nullopt for anything else.
  static std::string encode(const HandOver& h);
  static std::optional<HandOver> decode(const void* data, std::size_t size);

 private:
  SingleInstance() = default;
  static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
  std::wstring class_;
  Handler handler_;
};

}  // namespace mv::host::win
