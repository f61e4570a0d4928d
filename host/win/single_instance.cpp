/*
 * Lets one process per identifier and session run, and passes a later start's arguments to it. The
 * process that creates the named mutex in acquire() also opens a message-only window; a later one
 * looks for that window and sends it JSON in WM_COPYDATA. windowProc() decodes this and calls the
 * handler, on the thread that made the window and only while that thread handles messages.
 */
#include "single_instance.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "error.h"
#include "win_text.h"

namespace mv::host::win {

namespace {

// Tags the hand-over among WM_COPYDATA messages ("MVHO").
constexpr ULONG_PTR kTag = 0x4d56484f;
constexpr std::size_t kMaxMessage = 1 << 20;

// A backslash has a meaning of its own in mutex names, so none may come from the identifier: "a\b
// c" gives "a_b_c".
std::wstring sanitized(const std::string& appId) {
  std::wstring out;
  for (char c : appId) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') ? wchar_t(c) : L'_';
  return out;
}

}  // namespace

std::wstring SingleInstance::mutexName(const std::string& appId) {
  // Local\: one lock per user session, as the guard is per user.
  return L"Local\\" + sanitized(appId) + L".instance";
}

std::wstring SingleInstance::windowClass(const std::string& appId) { return sanitized(appId) + L".handover"; }

std::string SingleInstance::encode(const HandOver& h) {
  return nlohmann::json{{"args", h.args}, {"cwd", h.cwd}}.dump();
}

std::optional<HandOver> SingleInstance::decode(const void* data, std::size_t size) {
  if (!data || size == 0 || size > kMaxMessage) return std::nullopt;
  // With exceptions off, bad JSON gives a discarded value, which is_object() turns down along with
  // lists and numbers.
  auto j = nlohmann::json::parse(std::string_view(static_cast<const char*>(data), size), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto args = j.find("args");
  auto cwd = j.find("cwd");
  if (args == j.end() || !args->is_array() || cwd == j.end() || !cwd->is_string()) return std::nullopt;
  HandOver h;
  for (const auto& a : *args) {
    if (!a.is_string()) return std::nullopt;
    h.args.push_back(a.get<std::string>());
  }
  h.cwd = cwd->get<std::string>();
  return h;
}

LRESULT CALLBACK SingleInstance::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (!self || !copy || copy->dwData != kTag) return FALSE;
    auto h = decode(copy->lpData, copy->cbData);
    if (!h) return FALSE;
    if (self->handler_) self->handler_(*h);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& appId, const HandOver& self,
                                                         Handler onHandOver) {
  std::unique_ptr<SingleInstance> guard(new SingleInstance);
  guard->class_ = windowClass(appId);
  guard->handler_ = std::move(onHandOver);
  guard->mutex_ = CreateMutexW(nullptr, TRUE, mutexName(appId).c_str());
  if (!guard->mutex_) throw Error("cannot create the single-instance lock (Windows error " +
                                  std::to_string(GetLastError()) + ")");
  // For an existing name CreateMutexW still succeeds and returns a handle; only the last error
  // tells a second start from the first.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(guard->mutex_);
    // Cleared so that the destructor neither releases a lock this process does not own nor closes
    // the handle twice.
    guard->mutex_ = nullptr;
    // The first instance may still be making its window: look for it a little while.
    HWND first = nullptr;
    // Fifty looks with 100 ms between them give up after about 5 seconds.
    for (int i = 0; i < 50 && !first; ++i) {
      first = FindWindowExW(HWND_MESSAGE, nullptr, guard->class_.c_str(), guard->class_.c_str());
      if (!first) Sleep(100);
    }
    if (first) {
      DWORD pid = 0;
      GetWindowThreadProcessId(first, &pid);
      // The first instance brings its window forward: it may, as this start came from the user.
      AllowSetForegroundWindow(pid);
      std::string body = encode(self);
      COPYDATASTRUCT copy{kTag, static_cast<DWORD>(body.size()), body.data()};
      DWORD_PTR answer = 0;
      // Waits at most 5000 ms for windowProc() to return. The answer is not looked at: the caller
      // gets null either way.
      SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 5000, &answer);
    }
    return nullptr;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = guard->class_.c_str();
  RegisterClassExW(&wc);
  guard->window_ = CreateWindowExW(0, guard->class_.c_str(), guard->class_.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, wc.hInstance, nullptr);
  if (!guard->window_)
    throw Error("cannot create the hand-over window (Windows error " + std::to_string(GetLastError()) + ")");
  // The window keeps a bare pointer to the heap object, whose address stays the same when the
  // unique_ptr is moved.
  SetWindowLongPtrW(guard->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(guard.get()));
  return guard;
}

// Must run on the thread that called acquire(): only the creating thread can destroy a window, and
// only the owning thread can release a mutex. With the window gone before the members are,
// windowProc() cannot meet a dead handler_.
SingleInstance::~SingleInstance() {
  if (window_) DestroyWindow(window_);
  if (mutex_) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

}  // namespace mv::host::win
