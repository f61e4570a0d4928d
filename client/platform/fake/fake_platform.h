#pragma once
// Test doubles of every port: time moves only when a test advances it, and every answer of
// the outside world is scripted.
#include <deque>
#include <map>
#include <set>

#include "platform/ports.h"

namespace mv::fake {

// Run after a fake delivers something from outside — an answer, a socket message, a host event,
// a key, timers that fell due — so a screen test's harness can render what it changed. A
// delivery made while another one runs is followed once, by the outer one.
class Delivery {
 public:
  mv::Function<void()> after;
  template <class F>
  void operator()(F&& deliver) {
    ++depth_;
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth_};
    deliver();
    if (depth_ == 1 && after) after();
  }

 private:
  int depth_ = 0;
};

// A manual clock with its timers and animation frames.
class ManualTime : public Clock, public Timers {
 public:
  explicit ManualTime(int64_t startMs = 1'800'000'000'000) : now_(startMs) {}

  int64_t nowMs() const override { return now_; }
  TimerId setTimeout(int64_t delayMs, mv::Function<void()> fn) override;
  TimerId setInterval(int64_t periodMs, mv::Function<void()> fn) override;
  void clear(TimerId id) override;
  void requestFrame(mv::Function<void()> fn) override;

  // Moves time forward, running every timer that falls due in order of its due time.
  void advance(int64_t ms);
  // Runs the frame callbacks requested so far (and those they request in turn).
  void runFrames();
  size_t pendingTimers() const { return timers_.size(); }
  size_t pendingFrames() const { return frames_.size(); }
  Delivery delivery;

 private:
  struct Timer {
    int64_t due;
    int64_t period;  // 0 for a one-shot timer
    mv::Function<void()> fn;
  };
  TimerId add(int64_t delayMs, int64_t period, mv::Function<void()> fn);
  void run(int64_t ms);
  int64_t now_;
  TimerId next_ = 1;
  std::map<TimerId, Timer> timers_;
  std::vector<mv::Function<void()>> frames_;
};

// HTTP answered by routes or, for requests no route matches, by the test one at a time.
class ScriptedHttp : public HttpTransport {
 public:
  struct Pending {
    HttpRequest request;
    Promise<HttpResponse, TransportFailure> reply;
  };
  Future<HttpResponse, TransportFailure> send(const HttpRequest& request) override;

  // Answers every later request whose method matches and whose URL ends with urlSuffix; a later
  // route for the same request takes over from an earlier one.
  void route(std::string method, std::string urlSuffix, int status, std::string body);
  // Makes every later request fail in transport.
  void failAll(std::string message) { failAll_ = std::move(message); }

  // The requests sent so far, answered or not.
  const std::vector<HttpRequest>& sent() const { return sent_; }
  size_t pendingCount() const { return pending_.size(); }
  const HttpRequest& pending(size_t i = 0) const { return pending_.at(i).request; }
  // Answers the oldest unanswered request.
  void respond(int status, std::string body, std::string statusText = "");
  void fail(std::string message);
  Delivery delivery;

 private:
  struct Route {
    std::string method, suffix, body;
    int status;
  };
  std::vector<Route> routes_;
  std::optional<std::string> failAll_;
  std::vector<HttpRequest> sent_;
  std::deque<Pending> pending_;
};

// WebSockets whose server side is played by the test.
class ScriptedSockets : public WebSocketFactory {
 public:
  struct Socket {
    std::string url;
    SocketHandlers handlers;
    std::vector<std::string> sent;
    bool closedByClient = false;
    int closeCode = 0;
    bool alive = true;  // false once the client dropped its connection object
    Delivery* delivery = nullptr;
    void open() {
      deliver([&] {
        if (alive && handlers.onOpen) handlers.onOpen();
      });
    }
    void message(const std::string& text) {
      deliver([&] {
        if (alive && handlers.onMessage) handlers.onMessage(text);
      });
    }
    void close(int code, const std::string& reason = {}) {
      deliver([&] {
        if (alive && handlers.onClose) handlers.onClose(code, reason);
      });
    }
    void error() {
      deliver([&] {
        if (alive && handlers.onError) handlers.onError();
      });
    }

   private:
    template <class F>
    void deliver(F&& f) {
      if (delivery)
        (*delivery)(f);
      else
        f();
    }
  };
  std::unique_ptr<WebSocketConnection> open(const std::string& url, SocketHandlers handlers) override;
  size_t count() const { return sockets_.size(); }
  Socket& at(size_t i) { return *sockets_.at(i); }
  Socket& last() { return *sockets_.back(); }
  Delivery delivery;

 private:
  std::vector<std::shared_ptr<Socket>> sockets_;
};

class MemoryStorage : public KeyValueStorage {
 public:
  std::optional<std::string> get(const std::string& key) override;
  bool set(const std::string& key, const std::string& value) override;
  bool remove(const std::string& key) override;
  // A refusing store reads nothing and accepts nothing, as a browser's may.
  bool refuse = false;
  std::map<std::string, std::string> items;
};

class MemoryTokenStore : public SecureTokenStore {
 public:
  Future<std::optional<std::string>, std::string> get() override;
  Future<Unit, std::string> set(const std::string& token) override;
  Future<Unit, std::string> remove() override;
  bool unreachable = false;  // every call fails, as with no keyring service
  std::optional<std::string> token;
};

class ScriptedBridge : public HostBridge {
 public:
  struct Call {
    std::string op;
    Json args;
  };
  Future<Json, std::string> invoke(const std::string& op, const Json& args) override;
  Unsubscribe listen(const std::string& event, mv::Function<void(const Json&)> fn) override;

  // Answers for operations; an operation with no answer fails as refused. A held operation
  // stays unanswered until the test settles it with finish().
  std::map<std::string, Json> answers;
  std::set<std::string> failing;
  std::set<std::string> held;
  void finish(const std::string& op, const Json& answer);
  void finishWithError(const std::string& op, const std::string& message);
  std::vector<Call> calls;
  void emit(const std::string& event, const Json& payload);
  Delivery delivery;

 private:
  std::multimap<std::string, std::shared_ptr<mv::Function<void(const Json&)>>> listeners_;
  std::multimap<std::string, Promise<Json, std::string>> waiting_;
};

class FakePage : public PageServices {
 public:
  std::string href() const override { return url; }
  void replaceUrl(const std::string& u) override { url = u; }
  void navigate(const std::string& u) override { navigations.push_back(u); }
  void replacePage(const std::string& u) override { replacedPages.push_back(u); }
  void openWindow(const std::string& u) override { openedWindows.push_back(u); }
  void reload() override { ++reloads; }
  std::string title() const override { return documentTitle; }
  void setTitle(const std::string& t) override { documentTitle = t; }
  bool visible() const override { return isVisible; }
  Unsubscribe onVisibilityChange(mv::Function<void(bool)> fn) override;
  NotificationPermission notificationPermission() const override { return permission; }
  Future<NotificationPermission, std::string> requestNotificationPermission() override;
  bool showNotification(const NotificationRequest& r) override;
  bool playTones(const std::vector<Tone>& tones, int closeAfterMs) override;
  Future<Unit, std::string> copyText(const std::string& text) override;
  std::vector<std::string> preferredLanguages() const override { return languages; }
  bool prefersReducedMotion() const override { return reducedMotion; }
  Unsubscribe onKeyDown(mv::Function<bool(const KeyPress&)> fn) override;
  void suppressContextMenu() override { contextMenuSuppressed = true; }
  void log(LogLevel level, const std::string& message) override { logs.push_back(message); }
  bool webModeConfirmedEarly() const override { return confirmedEarly; }

  // Changes visibility and tells the listeners.
  void setVisible(bool v);
  // Delivers a key press to the listeners; true when one cancelled its default.
  bool pressKey(const KeyPress& k);
  Delivery delivery;

  std::string url = "http://127.0.0.1:5173/";
  bool confirmedEarly = false;
  std::string documentTitle = "Marvolt";
  bool isVisible = true;
  NotificationPermission permission = NotificationPermission::Default;
  NotificationPermission permissionAnswer = NotificationPermission::Granted;
  int permissionRequests = 0;
  bool audio = true;
  bool clipboardWorks = true;
  bool reducedMotion = false;
  bool contextMenuSuppressed = false;
  int reloads = 0;
  std::vector<std::string> languages{"en-US"};
  std::vector<std::string> navigations, replacedPages, openedWindows, copied, logs;
  std::vector<NotificationRequest> notifications;
  std::vector<std::vector<Tone>> played;

 private:
  std::vector<std::shared_ptr<mv::Function<void(bool)>>> visibilityListeners_;
  std::vector<std::shared_ptr<mv::Function<bool(const KeyPress&)>>> keyListeners_;
};

// All fakes together, ready to hand out as a Platform.
struct FakePlatform {
  ManualTime time;
  ScriptedHttp http;
  ScriptedSockets sockets;
  MemoryStorage storage;
  MemoryTokenStore tokenStore;
  ScriptedBridge bridge;
  FakePage page;

  Platform web() { return Platform{time, time, http, sockets, storage, page, nullptr, nullptr}; }
  // Sets what runs after every delivery of every fake (null: nothing).
  void afterDelivery(mv::Function<void()> fn) {
    for (Delivery* d : {&time.delivery, &http.delivery, &sockets.delivery, &bridge.delivery, &page.delivery})
      d->after = fn;
  }
  Platform desktop() { return Platform{time, time, http, sockets, storage, page, &bridge, &tokenStore}; }
};

}  // namespace mv::fake
