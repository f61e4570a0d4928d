#pragma once
// The client's ports: every effect on the world outside goes through one of these interfaces.
// Browser implementations live in platform/browser, test doubles in platform/fake.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/function.h"
#include "platform/future.h"
#include "platform/json.h"

namespace mv {

// Undoes a subscription; calling it twice is harmless.
using Unsubscribe = mv::Function<void()>;

// Wall-clock time in milliseconds since the Unix epoch.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowMs() const = 0;
};

using TimerId = int64_t;

class Timers {
 public:
  virtual ~Timers() = default;
  virtual TimerId setTimeout(int64_t delayMs, mv::Function<void()> fn) = 0;
  virtual TimerId setInterval(int64_t periodMs, mv::Function<void()> fn) = 0;
  // Cancelling an unknown or finished timer is harmless.
  virtual void clear(TimerId id) = 0;
  // Runs fn once before the next paint.
  virtual void requestFrame(mv::Function<void()> fn) = 0;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  bool includeCredentials = true;
};

struct HttpResponse {
  int status = 0;
  std::string statusText;
  std::string body;
};

// No answer arrived: unreachable address, refused origin, aborted connection.
struct TransportFailure {
  std::string message;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual Future<HttpResponse, TransportFailure> send(const HttpRequest& request) = 0;
};

struct SocketHandlers {
  mv::Function<void()> onOpen;
  mv::Function<void(const std::string& text)> onMessage;
  mv::Function<void(int code, const std::string& reason)> onClose;
  mv::Function<void()> onError;
};

// One open WebSocket. Destroying it closes the socket and silences its handlers.
class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;
  virtual void send(const std::string& text) = 0;
  virtual void close(int code = 1000, const std::string& reason = {}) = 0;
};

class WebSocketFactory {
 public:
  virtual ~WebSocketFactory() = default;
  virtual std::unique_ptr<WebSocketConnection> open(const std::string& url, SocketHandlers handlers) = 0;
};

// The web view's key-value storage. It may be unavailable or full at any time: reads then
// yield nothing and writes report false.
class KeyValueStorage {
 public:
  virtual ~KeyValueStorage() = default;
  virtual std::optional<std::string> get(const std::string& key) = 0;
  virtual bool set(const std::string& key, const std::string& value) = 0;
  virtual bool remove(const std::string& key) = 0;
};

// The protected store of the session token (desktop mode only).
class SecureTokenStore {
 public:
  virtual ~SecureTokenStore() = default;
  virtual Future<std::optional<std::string>, std::string> get() = 0;
  virtual Future<Unit, std::string> set(const std::string& token) = 0;
  virtual Future<Unit, std::string> remove() = 0;
};

// The native operations of the desktop host. Absent in web mode.
class HostBridge {
 public:
  virtual ~HostBridge() = default;
  // Fails with the host's message when the operation is refused or fails.
  virtual Future<Json, std::string> invoke(const std::string& op, const Json& args) = 0;
  // Events the host sends during an operation (for example "updater.progress").
  virtual Unsubscribe listen(const std::string& event, mv::Function<void(const Json&)> fn) = 0;
};

enum class NotificationPermission { Unsupported, Default, Granted, Denied };

struct NotificationRequest {
  std::string title;
  std::string body;
  std::string tag;
  bool requireInteraction = false;
};

// One oscillator tone with an exponential attack and release, timed from the start of playback.
struct Tone {
  double frequencyHz = 440;
  double startS = 0;
  double peakGain = 0.2;
  double attackS = 0.015;
  double releaseEndS = 0.12;
  double stopS = 0.14;
  const char* wave = "triangle";
};

struct KeyPress {
  std::string key;
  bool ctrl = false, shift = false, alt = false, meta = false;
};

enum class LogLevel { Info, Warn, Error };

// The page around the client: address, title, visibility, notifications, sound, clipboard,
// preferences, reload, keyboard and menu defaults, console.
class PageServices {
 public:
  virtual ~PageServices() = default;
  virtual std::string href() const = 0;
  // Replaces the address without a new history entry and without loading.
  virtual void replaceUrl(const std::string& url) = 0;
  // Loads another address in place of the client.
  virtual void navigate(const std::string& url) = 0;
  // Loads another address in place of the client without a new history entry.
  virtual void replacePage(const std::string& url) = 0;
  // Opens an address in a new browsing context.
  virtual void openWindow(const std::string& url) = 0;
  virtual void reload() = 0;

  virtual std::string title() const = 0;
  virtual void setTitle(const std::string& title) = 0;

  virtual bool visible() const = 0;
  virtual Unsubscribe onVisibilityChange(mv::Function<void(bool visible)> fn) = 0;

  virtual NotificationPermission notificationPermission() const = 0;
  virtual Future<NotificationPermission, std::string> requestNotificationPermission() = 0;
  // False when the page cannot show it.
  virtual bool showNotification(const NotificationRequest& request) = 0;

  // Plays the tones through a fresh audio context closed after closeAfterMs; false when the
  // page offers no audio synthesis.
  virtual bool playTones(const std::vector<Tone>& tones, int closeAfterMs) = 0;

  virtual Future<Unit, std::string> copyText(const std::string& text) = 0;

  virtual std::vector<std::string> preferredLanguages() const = 0;
  virtual bool prefersReducedMotion() const = 0;

  // A window-wide key listener; returning true cancels the key's default action.
  virtual Unsubscribe onKeyDown(mv::Function<bool(const KeyPress&)> fn) = 0;
  virtual void suppressContextMenu() = 0;

  virtual void log(LogLevel level, const std::string& message) = 0;

  // Whether the person said Yes to the web-mode question on the page's own copy of the first
  // screen, shown before the client had started.
  virtual bool webModeConfirmedEarly() const = 0;
};

// Everything the client reaches outside itself. bridge and tokenStore are null in web mode.
struct Platform {
  Clock& clock;
  Timers& timers;
  HttpTransport& http;
  WebSocketFactory& sockets;
  KeyValueStorage& storage;
  PageServices& page;
  HostBridge* bridge = nullptr;
  SecureTokenStore* tokenStore = nullptr;

  bool desktop() const { return bridge != nullptr; }
};

}  // namespace mv
