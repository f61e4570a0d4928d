/*
 * Implements the platform ports on top of a web page, with calls crossing between C++ and
 * JavaScript both ways. An asynchronous request stores its promise, callback or handlers under an
 * integer id, hands that id to the page and returns; the page later calls an exported function
 * with the id, which looks up the entry and settles or runs it. The exported functions reach the
 * platform's objects through a global pointer, set on construction and cleared on destruction, so
 * a late call finds null and returns.
 */
#include "platform/browser/browser_platform.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/json_read.h"

// The page side, in library_marvolt.js.
extern "C" {
int mv_dom_init(const char* id);
void mv_dom_apply(const int32_t* words, int count, const char* arena, int arenaLength, const uint32_t* spans);
double mv_now();
void mv_timer_start(int id, double ms, int repeat);
void mv_timer_clear(int id);
void mv_request_frame();
void mv_http_send(int id, const char* method, const char* url, const char* headers, const char* body, int hasBody,
                  int credentials);
void mv_ws_open(int id, const char* url);
void mv_ws_send(int id, const char* text);
void mv_ws_close(int id, int code, const char* reason, int silence);
char* mv_storage_get(const char* key);
int mv_storage_set(const char* key, const char* value);
int mv_storage_remove(const char* key);
int mv_host_present();
void mv_host_invoke(int id, const char* op, const char* args);
void mv_host_listen(const char* event);
char* mv_page_href();
void mv_page_replace_url(const char* url);
void mv_page_navigate(const char* url);
void mv_page_replace(const char* url);
void mv_page_open_window(const char* url);
void mv_page_reload();
char* mv_page_title();
void mv_page_set_title(const char* title);
int mv_page_visible();
void mv_page_watch_visibility();
int mv_page_permission();
void mv_page_request_permission(int id);
int mv_page_notify(const char* title, const char* body, const char* tag, int sticky);
int mv_page_play_tones(const double* tones, int count, int closeAfterMs);
void mv_page_copy(int id, const char* text);
char* mv_page_languages();
int mv_page_reduced_motion();
void mv_page_watch_keys();
void mv_page_suppress_context_menu();
void mv_page_log(int level, const char* message);
int mv_page_web_confirmed_early();
}

namespace mv::browser {

namespace {

// Takes a string the page allocated for us.
std::string adopt(char* p) {
  // Ownership passes to this function, so p must not be used afterwards. Null becomes an empty
  // string; a caller that must tell the two apart checks the pointer first.
  if (!p) return {};
  std::string s(p);
  std::free(p);
  return s;
}

// Pending asynchronous answers, by the id handed to the page.
template <class T>
struct Pending {
  // Ids count up and are not handed out again, so a late answer cannot settle a newer request.
  int next = 1;
  std::unordered_map<int, T> items;
  int add(T t) {
    int id = next++;
    items.emplace(id, std::move(t));
    return id;
  }
  // Removes the entry as it hands it over, so each id is answered at most once; a second answer
  // for id 7 gets nullopt.
  std::optional<T> take(int id) {
    auto it = items.find(id);
    if (it == items.end()) return std::nullopt;
    T t = std::move(it->second);
    items.erase(it);
    return t;
  }
};

// Subscribers kept in a list that tolerates removal during delivery.
template <class F>
struct Listeners {
  // Shared pointers let a delivery loop copy the list and keep a listener alive even when it
  // unsubscribes itself while running. A listener removed during delivery may still get that one
  // event.
  std::vector<std::shared_ptr<F>> list;
  Unsubscribe add(F f) {
    auto p = std::make_shared<F>(std::move(f));
    list.push_back(p);
    // Once the function is gone, lock fails and a repeated unsubscribe does nothing. The lambda
    // holds this object's address, so a Listeners must not move while it has subscribers.
    return [this, w = std::weak_ptr<F>(p)] {
      if (auto s = w.lock()) std::erase(list, s);
    };
  }
};

BrowserDom* gDom = nullptr;
std::vector<char> gScratch;

class BrowserTime : public Clock, public Timers {
 public:
  int64_t nowMs() const override { return static_cast<int64_t>(mv_now()); }
  TimerId setTimeout(int64_t ms, mv::Function<void()> fn) override { return start(ms, false, std::move(fn)); }
  TimerId setInterval(int64_t ms, mv::Function<void()> fn) override { return start(ms, true, std::move(fn)); }
  void clear(TimerId id) override {
    // The page is called only for a timer still in the map, so clearing a one-shot that has
    // already fired does nothing.
    if (timers.erase(static_cast<int>(id))) mv_timer_clear(static_cast<int>(id));
  }
  void requestFrame(mv::Function<void()> fn) override {
    // One page request serves a whole batch: of three calls before the next frame, only the first
    // finds the list empty. The check must come before the push, or the page would not be asked at
    // all.
    if (frames.empty()) mv_request_frame();
    frames.push_back(std::move(fn));
  }

  struct Timer {
    bool repeat;
    mv::Function<void()> fn;
  };
  std::unordered_map<int, Timer> timers;
  std::vector<mv::Function<void()>> frames;
  int nextId = 1;

 private:
  TimerId start(int64_t ms, bool repeat, mv::Function<void()> fn) {
    int id = nextId++;
    // Stored before the page is told, so mv_timer_fired can find the id however soon it comes.
    timers.emplace(id, Timer{repeat, std::move(fn)});
    mv_timer_start(id, static_cast<double>(ms < 0 ? 0 : ms), repeat ? 1 : 0);
    return id;
  }
};

class BrowserHttp : public HttpTransport {
 public:
  Future<HttpResponse, TransportFailure> send(const HttpRequest& r) override {
    Promise<HttpResponse, TransportFailure> p;
    // The map holds one copy of the promise, which mv_http_done settles by id; the caller gets the
    // future from the local one.
    int id = pending.add(p);
    Json headers = Json::object();
    for (auto& [k, v] : r.headers) headers[k] = v;
    // The page must read these strings during the call, since the header dump is a temporary that
    // dies with this statement. The hasBody flag tells an empty body from none, as both arrive as
    // "".
    mv_http_send(id, r.method.c_str(), r.url.c_str(), headers.dump().c_str(), r.body ? r.body->c_str() : "",
                 r.body ? 1 : 0, r.includeCredentials ? 1 : 0);
    return p.future();
  }
  Pending<Promise<HttpResponse, TransportFailure>> pending;
};

// Holds only the id; the handlers live in the factory's map. An explicit close leaves them there,
// so the close event can still reach onClose, while destruction removes them.
class BrowserSocket : public WebSocketConnection {
 public:
  explicit BrowserSocket(int id) : id_(id) {}
  ~BrowserSocket() override;
  void send(const std::string& text) override { mv_ws_send(id_, text.c_str()); }
  void close(int code, const std::string& reason) override { mv_ws_close(id_, code, reason.c_str(), 0); }

 private:
  int id_;
};

class BrowserSockets : public WebSocketFactory {
 public:
  std::unique_ptr<WebSocketConnection> open(const std::string& url, SocketHandlers handlers) override {
    int id = next++;
    // Registered before the page opens the socket, so an event raised during that call already
    // finds its handlers.
    live.emplace(id, std::move(handlers));
    mv_ws_open(id, url.c_str());
    return std::make_unique<BrowserSocket>(id);
  }
  int next = 1;
  std::unordered_map<int, SocketHandlers> live;
};

BrowserSockets* gSockets = nullptr;

// A connection that outlives the platform finds gSockets null and skips the map, but still tells
// the page to close.
BrowserSocket::~BrowserSocket() {
  // Dropping the connection closes it and silences whatever it would still report.
  if (gSockets) gSockets->live.erase(id_);
  mv_ws_close(id_, 1000, "", 1);
}

class BrowserStorage : public KeyValueStorage {
 public:
  std::optional<std::string> get(const std::string& key) override {
    char* p = mv_storage_get(key.c_str());
    // Must come before adopt, which would turn a missing key into an empty value.
    if (!p) return std::nullopt;
    return adopt(p);
  }
  bool set(const std::string& key, const std::string& value) override {
    return mv_storage_set(key.c_str(), value.c_str()) != 0;
  }
  bool remove(const std::string& key) override { return mv_storage_remove(key.c_str()) != 0; }
};

class BrowserBridge : public HostBridge {
 public:
  Future<Json, std::string> invoke(const std::string& op, const Json& args) override {
    Promise<Json, std::string> p;
    int id = pending.add(p);
    mv_host_invoke(id, op.c_str(), args.dump().c_str());
    return p.future();
  }
  Unsubscribe listen(const std::string& event, mv::Function<void(const Json&)> fn) override {
    // This reference survives later insertions, because unordered_map does not move its elements
    // when it rehashes. The returned unsubscribe function depends on that, as it keeps the list's
    // address.
    auto& l = listeners[event];
    // The page subscribes once per event name; the list fans out from there.
    if (subscribed.insert(event).second) mv_host_listen(event.c_str());
    return l.add(std::move(fn));
  }
  Pending<Promise<Json, std::string>> pending;
  std::unordered_map<std::string, Listeners<mv::Function<void(const Json&)>>> listeners;
  std::unordered_set<std::string> subscribed;
};

// The session token in the host's keyring, through the bridge.
class BridgeTokenStore : public SecureTokenStore {
 public:
  explicit BridgeTokenStore(HostBridge& bridge) : bridge_(bridge) {}
  Future<std::optional<std::string>, std::string> get() override {
    return bridge_.invoke("session.get", Json::object()).map([](Json j) -> std::optional<std::string> {
      // Any reply that is not a JSON string, null included, counts as no stored token.
      if (j.is_string()) return j.get<std::string>();
      return std::nullopt;
    });
  }
  Future<Unit, std::string> set(const std::string& token) override {
    return bridge_.invoke("session.set", Json{{"token", token}}).map([](Json) { return Unit{}; });
  }
  Future<Unit, std::string> remove() override {
    return bridge_.invoke("session.remove", Json::object()).map([](Json) { return Unit{}; });
  }

 private:
  HostBridge& bridge_;
};

class BrowserPage : public PageServices {
 public:
  std::string href() const override { return adopt(mv_page_href()); }
  void replaceUrl(const std::string& url) override { mv_page_replace_url(url.c_str()); }
  void navigate(const std::string& url) override { mv_page_navigate(url.c_str()); }
  void replacePage(const std::string& url) override { mv_page_replace(url.c_str()); }
  void openWindow(const std::string& url) override { mv_page_open_window(url.c_str()); }
  void reload() override { mv_page_reload(); }
  std::string title() const override { return adopt(mv_page_title()); }
  void setTitle(const std::string& t) override { mv_page_set_title(t.c_str()); }
  bool visible() const override { return mv_page_visible() != 0; }
  Unsubscribe onVisibilityChange(mv::Function<void(bool)> fn) override {
    // The watch starts with the first subscriber and is not stopped when the last one leaves, so
    // the flag keeps a later subscriber from starting a second watch.
    if (!watchingVisibility) {
      watchingVisibility = true;
      mv_page_watch_visibility();
    }
    return visibility.add(std::move(fn));
  }
  NotificationPermission notificationPermission() const override {
    return static_cast<NotificationPermission>(mv_page_permission());
  }
  Future<NotificationPermission, std::string> requestNotificationPermission() override {
    Promise<NotificationPermission, std::string> p;
    // Code 0 stands for a page without notifications: the promise is rejected at once and no id is
    // stored.
    if (mv_page_permission() == 0) {
      p.reject("notifications are not supported");
      return p.future();
    }
    mv_page_request_permission(permissions.add(p));
    return p.future();
  }
  bool showNotification(const NotificationRequest& r) override {
    return mv_page_notify(r.title.c_str(), r.body.c_str(), r.tag.c_str(), r.requireInteraction ? 1 : 0) != 0;
  }
  bool playTones(const std::vector<Tone>& tones, int closeAfterMs) override {
    // Each tone becomes seven doubles in a fixed order, ending with its wave: sine 0, square 1,
    // sawtooth 2, and 3 for anything else, null included. The count passed below is in tones, so
    // two tones mean count 2 and 14 doubles.
    std::vector<double> flat;
    for (auto& t : tones) {
      std::string wave = t.wave ? t.wave : "triangle";
      double w = wave == "sine" ? 0 : wave == "square" ? 1 : wave == "sawtooth" ? 2 : 3;
      flat.insert(flat.end(), {t.frequencyHz, t.startS, t.peakGain, t.attackS, t.releaseEndS, t.stopS, w});
    }
    return mv_page_play_tones(flat.data(), static_cast<int>(tones.size()), closeAfterMs) != 0;
  }
  Future<Unit, std::string> copyText(const std::string& text) override {
    Promise<Unit, std::string> p;
    mv_page_copy(copies.add(p), text.c_str());
    return p.future();
  }
  std::vector<std::string> preferredLanguages() const override {
    std::vector<std::string> out;
    std::string all = adopt(mv_page_languages());
    size_t start = 0;
    // With "en\nde", start goes 0, 3, 6 and the loop ends past size 5, giving "en" and "de". Empty
    // lines are skipped, so an empty string gives an empty list.
    while (start <= all.size()) {
      auto end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) out.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  bool prefersReducedMotion() const override { return mv_page_reduced_motion() != 0; }
  Unsubscribe onKeyDown(mv::Function<bool(const KeyPress&)> fn) override {
    if (!watchingKeys) {
      watchingKeys = true;
      mv_page_watch_keys();
    }
    return keys.add(std::move(fn));
  }
  void suppressContextMenu() override {
    if (!menuSuppressed) mv_page_suppress_context_menu();
    menuSuppressed = true;
  }
  void log(LogLevel level, const std::string& message) override {
    mv_page_log(static_cast<int>(level), message.c_str());
  }
  bool webModeConfirmedEarly() const override { return mv_page_web_confirmed_early() != 0; }

  bool watchingVisibility = false, watchingKeys = false, menuSuppressed = false;
  Listeners<mv::Function<void(bool)>> visibility;
  Listeners<mv::Function<bool(const KeyPress&)>> keys;
  Pending<Promise<NotificationPermission, std::string>> permissions;
  Pending<Promise<Unit, std::string>> copies;
};

}  // namespace

bool BrowserDom::attach(const char* elementId) {
  // From here mv_dispatch sends page events to this object; attaching another one takes them over.
  gDom = this;
  return mv_dom_init(elementId) != 0;
}

void BrowserDom::apply(const ui::PatchBuffer& patch) {
  const auto& w = patch.words();
  mv_dom_apply(w.data(), static_cast<int>(w.size()), patch.arena().data(), static_cast<int>(patch.arena().size()),
               patch.spans().data());
}

// The token store refers to the bridge, so it is declared after it and destroyed before it.
struct BrowserPlatform::Impl {
  BrowserTime time;
  BrowserHttp http;
  BrowserSockets sockets;
  BrowserStorage storage;
  BrowserPage page;
  std::unique_ptr<BrowserBridge> bridge;
  std::unique_ptr<BridgeTokenStore> tokens;
};

namespace {
BrowserPlatform::Impl* gImpl = nullptr;
}

BrowserPlatform::BrowserPlatform() : impl_(std::make_unique<Impl>()) {
  gImpl = impl_.get();
  gSockets = &impl_->sockets;
  // The mode, read once: the host's bridge object is there from the document's start or never.
  if (mv_host_present()) {
    impl_->bridge = std::make_unique<BrowserBridge>();
    impl_->tokens = std::make_unique<BridgeTokenStore>(*impl_->bridge);
  }
  // One BrowserTime serves as both clock and timers, hence the repeated argument. Platform refers
  // to objects that Impl owns, and without a host the last two pointers are null.
  platform_ = std::make_unique<Platform>(Platform{impl_->time, impl_->time, impl_->http, impl_->sockets,
                                                  impl_->storage, impl_->page, impl_->bridge.get(),
                                                  impl_->tokens.get()});
}

BrowserPlatform::~BrowserPlatform() {
  // Runs before the members are destroyed, so a page call during or after teardown returns early
  // instead of reaching freed maps.
  gImpl = nullptr;
  gSockets = nullptr;
}

}  // namespace mv::browser

using mv::browser::gDom;
using mv::browser::gImpl;

// Calls from the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* mv_scratch(int bytes) {
  // The buffer only grows, and growing may move it, so a pointer from an earlier call must not be
  // used after a larger request.
  if (static_cast<int>(mv::browser::gScratch.size()) < bytes) mv::browser::gScratch.resize(bytes);
  return mv::browser::gScratch.data();
}

EMSCRIPTEN_KEEPALIVE int mv_dispatch(int type, const int32_t* path, int length, int flags, int button,
                                     const char* value, int valueLength, const char* key, int keyLength) {
  if (!gDom || !gDom->runtime()) return 0;
  ui::Event e;
  e.type = ui::Atom::byId(static_cast<uint32_t>(type));
  e.value.assign(value, valueLength);
  e.key.assign(key, keyLength);
  // The page packs these as bits, so 5 means ctrl with alt, and 17 means ctrl on a checked box.
  e.ctrl = flags & 1;
  e.shift = flags & 2;
  e.alt = flags & 4;
  e.meta = flags & 8;
  e.checked = flags & 16;
  e.button = button;
  std::vector<int32_t> ids(path, path + length);  // the scratch may be reused by what runs next
  return gDom->runtime()->dispatch(e, ids.data(), ids.size()) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void mv_timer_fired(int id) {
  if (!gImpl) return;
  auto& timers = gImpl->time.timers;
  auto it = timers.find(id);
  if (it == timers.end()) return;
  // Copied because the callback may clear its own timer, which would destroy the function while it
  // runs. A one-shot leaves the map before it is called.
  auto fn = it->second.fn;
  if (!it->second.repeat) timers.erase(it);
  fn();
}

EMSCRIPTEN_KEEPALIVE void mv_frame() {
  if (!gImpl) return;
  // Taking the whole list leaves it empty, so a callback that asks for another frame joins the
  // next batch and makes requestFrame call the page again. Looping over the live list would break
  // when a push reallocates it.
  auto frames = std::exchange(gImpl->time.frames, {});
  for (auto& f : frames) f();
}

EMSCRIPTEN_KEEPALIVE void mv_http_done(int id, int status, char* statusText, char* body, char* failure) {
  // All three are adopted before any return, or an answer for an unknown id or after teardown
  // would leak them.
  std::string st = mv::browser::adopt(statusText), b = mv::browser::adopt(body), f = mv::browser::adopt(failure);
  if (!gImpl) return;
  auto p = gImpl->http.pending.take(id);
  if (!p) return;
  // Only status 0 rejects. An HTTP error such as 404 still resolves, so callers must check the
  // status.
  if (status == 0)
    p->reject({f});
  else
    p->resolve({status, st, b});
}

// kind: 0 open, 1 message, 2 close, 3 error
EMSCRIPTEN_KEEPALIVE void mv_ws_event(int id, int kind, int code, char* text) {
  std::string t = mv::browser::adopt(text);
  if (!gImpl) return;
  auto& live = gImpl->sockets.live;
  auto it = live.find(id);
  if (it == live.end()) return;
  auto handlers = it->second;  // a handler may drop the connection
  // Removed before onClose runs, so any later event for this id is dropped.
  if (kind == 2) live.erase(it);
  if (kind == 0 && handlers.onOpen) handlers.onOpen();
  if (kind == 1 && handlers.onMessage) handlers.onMessage(t);
  if (kind == 2 && handlers.onClose) handlers.onClose(code, t);
  if (kind == 3 && handlers.onError) handlers.onError();
}

EMSCRIPTEN_KEEPALIVE void mv_host_done(int id, int ok, char* text) {
  std::string t = mv::browser::adopt(text);
  if (!gImpl || !gImpl->bridge) return;
  auto p = gImpl->bridge->pending.take(id);
  if (!p) return;
  if (!ok) return p->reject(t);
  p->resolve(mv::json::parseOrNull(t));
}

EMSCRIPTEN_KEEPALIVE void mv_host_event(char* event, char* payload) {
  std::string e = mv::browser::adopt(event), pl = mv::browser::adopt(payload);
  if (!gImpl || !gImpl->bridge) return;
  auto it = gImpl->bridge->listeners.find(e);
  if (it == gImpl->bridge->listeners.end()) return;
  const mv::Json j = mv::json::parseOrNull(pl);
  // Iterating over a copy lets a listener subscribe or unsubscribe meanwhile; one added now first
  // hears the next event.
  auto list = it->second.list;
  for (auto& l : list) (*l)(j);
}

EMSCRIPTEN_KEEPALIVE void mv_visibility(int visible) {
  if (!gImpl) return;
  auto list = gImpl->page.visibility.list;
  for (auto& l : list) (*l)(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void mv_permission(int id, int code) {
  if (!gImpl) return;
  auto p = gImpl->page.permissions.take(id);
  if (!p) return;
  // Codes from 0 up are cast unchanged, so the page's numbering must match the values of
  // NotificationPermission.
  if (code < 0)
    p->reject("permission request failed");
  else
    p->resolve(static_cast<mv::NotificationPermission>(code));
}

EMSCRIPTEN_KEEPALIVE void mv_clipboard_done(int id, int ok) {
  if (!gImpl) return;
  auto p = gImpl->page.copies.take(id);
  if (!p) return;
  if (ok)
    p->resolve({});
  else
    p->reject("the clipboard refused the text");
}

EMSCRIPTEN_KEEPALIVE int mv_keydown(char* key, int flags) {
  std::string k = mv::browser::adopt(key);
  if (!gImpl) return 0;
  mv::KeyPress press{k, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
  bool cancel = false;
  auto list = gImpl->page.keys.list;
  // The listener is called before cancel is tested, so each one sees the key even after another
  // has cancelled it. With the operands swapped, || would skip the rest.
  for (auto& l : list) cancel = (*l)(press) || cancel;
  return cancel ? 1 : 0;
}

}  // extern "C"
