/*
 * Plays the outside world from memory, so that a test decides when time passes and what gets
 * answered. Calls from the client are recorded, then answered at once from prepared state or
 * queued until the test settles them. Due timers, queued HTTP answers, emitted events, visibility
 * changes and key presses run inside the fake's Delivery, whose hook fires once after the
 * outermost one. Callbacks may call back into the fakes, so queues and listener lists are updated
 * or copied before callbacks run.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>

namespace mv::fake {

namespace {
// A subscription list entry that removes itself once, whatever the caller does later.
template <class List, class Ptr>
Unsubscribe removerFor(List& list, Ptr entry) {
  // The list owns the entry, so after a removal, or once the list itself is gone, lock() fails and
  // the captured reference goes unused.
  return [&list, weak = std::weak_ptr(entry)] {
    if (auto e = weak.lock()) std::erase(list, e);
  };
}
}  // namespace

// A negative delay counts as zero. Ids only rise, so the map's order is the order of creation,
// which run() relies on for ties.
TimerId ManualTime::add(int64_t delayMs, int64_t period, mv::Function<void()> fn) {
  TimerId id = next_++;
  timers_[id] = Timer{now_ + std::max<int64_t>(0, delayMs), period, std::move(fn)};
  return id;
}
TimerId ManualTime::setTimeout(int64_t delayMs, mv::Function<void()> fn) { return add(delayMs, 0, std::move(fn)); }
// The period is at least 1 because run() takes 0 for a one-shot timer; setInterval(0) is due at
// once, then every millisecond.
TimerId ManualTime::setInterval(int64_t periodMs, mv::Function<void()> fn) {
  return add(periodMs, std::max<int64_t>(1, periodMs), std::move(fn));
}
void ManualTime::clear(TimerId id) { timers_.erase(id); }
void ManualTime::requestFrame(mv::Function<void()> fn) { frames_.push_back(std::move(fn)); }

// The whole advance is one delivery: the hook runs once at the end, not after each timer.
void ManualTime::advance(int64_t ms) {
  delivery([&] { run(ms); });
}

// From time 0, run(100) with an interval of 40 and a timeout of 80 calls the interval at 40, both
// at 80 (lower id first), and ends at 100 with the interval next due at 120.
void ManualTime::run(int64_t ms) {
  const int64_t end = now_ + ms;
  for (;;) {
    // The earliest due timer; ties go to the one created first.
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.due <= end && (due == timers_.end() || it->second.due < due->second.due)) due = it;
    if (due == timers_.end()) break;
    now_ = std::max(now_, due->second.due);
    // The callback may clear its own timer, so the function is copied and the timer re-armed or
    // erased before the call; due is not used afterwards.
    auto fn = due->second.fn;
    if (due->second.period > 0)
      due->second.due += due->second.period;
    else
      timers_.erase(due);
    fn();
  }
  now_ = end;
}

void ManualTime::runFrames() {
  // A callback that always requests another frame would loop forever; after 100 batches the rest
  // stays pending.
  for (int guard = 0; !frames_.empty() && guard < 100; ++guard) {
    // Taking the batch out lets callbacks append to frames_ without disturbing this loop.
    auto batch = std::exchange(frames_, {});
    for (auto& f : batch) f();
  }
}

// The order decides the outcome: failAll() beats every route, and only a request that no route
// matches waits for respond() or fail().
Future<HttpResponse, TransportFailure> ScriptedHttp::send(const HttpRequest& request) {
  sent_.push_back(request);
  if (failAll_) return Future<HttpResponse, TransportFailure>::rejected({*failAll_});
  for (auto& r : routes_) {
    // The size check comes first because the subtraction below would wrap for a URL shorter than
    // the suffix.
    if (r.method == request.method && request.url.size() >= r.suffix.size() &&
        request.url.compare(request.url.size() - r.suffix.size(), r.suffix.size(), r.suffix) == 0)
      return Future<HttpResponse, TransportFailure>::resolved({r.status, "", r.body});
  }
  pending_.push_back(Pending{request, {}});
  return pending_.back().reply.future();
}

void ScriptedHttp::route(std::string method, std::string urlSuffix, int status, std::string body) {
  // send() takes the first match, so the newest route goes to the front.
  routes_.insert(routes_.begin(), Route{std::move(method), std::move(urlSuffix), std::move(body), status});
}

void ScriptedHttp::respond(int status, std::string body, std::string statusText) {
  // Throws std::out_of_range when no request waits. The entry leaves the queue before it is
  // answered, since the continuation may send the next request.
  auto p = std::move(pending_.at(0));
  pending_.pop_front();
  delivery([&] { p.reply.resolve({status, std::move(statusText), std::move(body)}); });
}

void ScriptedHttp::fail(std::string message) {
  auto p = std::move(pending_.at(0));
  pending_.pop_front();
  delivery([&] { p.reply.reject({std::move(message)}); });
}

namespace {
// The client's end of a socket. It shares the Socket with the factory, so a test can still inspect
// what was sent after the client drops the connection.
class ScriptedConnection : public WebSocketConnection {
 public:
  explicit ScriptedConnection(std::shared_ptr<ScriptedSockets::Socket> s) : s_(std::move(s)) {}
  // From here on the Socket's events skip the handlers, whose captures may refer to a client that
  // is gone.
  ~ScriptedConnection() override { s_->alive = false; }
  void send(const std::string& text) override { s_->sent.push_back(text); }
  // Only records the request; onClose runs when the test calls Socket::close().
  void close(int code, const std::string&) override {
    s_->closedByClient = true;
    s_->closeCode = code;
  }

 private:
  std::shared_ptr<ScriptedSockets::Socket> s_;
};
}  // namespace

std::unique_ptr<WebSocketConnection> ScriptedSockets::open(const std::string& url, SocketHandlers handlers) {
  auto s = std::make_shared<Socket>();
  // Points into this factory, which must therefore stay in place while its sockets deliver.
  s->delivery = &delivery;
  s->url = url;
  s->handlers = std::move(handlers);
  sockets_.push_back(s);
  return std::make_unique<ScriptedConnection>(s);
}

std::optional<std::string> MemoryStorage::get(const std::string& key) {
  if (refuse) return std::nullopt;
  auto it = items.find(key);
  if (it == items.end()) return std::nullopt;
  return it->second;
}
bool MemoryStorage::set(const std::string& key, const std::string& value) {
  if (refuse) return false;
  items[key] = value;
  return true;
}
bool MemoryStorage::remove(const std::string& key) {
  if (refuse) return false;
  items.erase(key);
  return true;
}

// Having no token is a success with an empty optional; only an unreachable store rejects.
Future<std::optional<std::string>, std::string> MemoryTokenStore::get() {
  if (unreachable) return Future<std::optional<std::string>, std::string>::rejected("no keyring");
  return Future<std::optional<std::string>, std::string>::resolved(token);
}
Future<Unit, std::string> MemoryTokenStore::set(const std::string& t) {
  if (unreachable) return Future<Unit, std::string>::rejected("no keyring");
  token = t;
  return Future<Unit, std::string>::resolved({});
}
Future<Unit, std::string> MemoryTokenStore::remove() {
  if (unreachable) return Future<Unit, std::string>::rejected("no keyring");
  token.reset();
  return Future<Unit, std::string>::resolved({});
}

Future<Json, std::string> ScriptedBridge::invoke(const std::string& op, const Json& args) {
  calls.push_back({op, args});
  // A failing operation wins over a held one, and a held one over a prepared answer.
  if (failing.count(op)) return Future<Json, std::string>::rejected(op + " failed");
  // Several calls of one operation can wait together; finish() settles the oldest, as a multimap
  // keeps equal keys in insertion order.
  if (held.count(op)) return waiting_.emplace(op, Promise<Json, std::string>())->second.future();
  auto it = answers.find(op);
  if (it == answers.end()) return Future<Json, std::string>::rejected(op + " is not allowed");
  return Future<Json, std::string>::resolved(it->second);
}

Unsubscribe ScriptedBridge::listen(const std::string& event, mv::Function<void(const Json&)> fn) {
  auto entry = std::make_shared<mv::Function<void(const Json&)>>(std::move(fn));
  listeners_.emplace(event, entry);
  return [this, event, weak = std::weak_ptr(entry)] {
    auto e = weak.lock();
    if (!e) return;
    // Listeners of one event share a key, so the entry is found by identity within that range.
    auto [b, end] = listeners_.equal_range(event);
    for (auto i = b; i != end; ++i)
      if (i->second == e) {
        listeners_.erase(i);
        break;
      }
  };
}

void ScriptedBridge::finish(const std::string& op, const Json& answer) {
  auto it = waiting_.find(op);
  if (it == waiting_.end()) return;
  auto p = it->second;
  // Erased before settling, so a continuation that invokes the same held operation again queues a
  // new promise.
  waiting_.erase(it);
  p.resolve(answer);
}

void ScriptedBridge::finishWithError(const std::string& op, const std::string& message) {
  auto it = waiting_.find(op);
  if (it == waiting_.end()) return;
  auto p = it->second;
  waiting_.erase(it);
  p.reject(message);
}

void ScriptedBridge::emit(const std::string& event, const Json& payload) {
  std::vector<std::shared_ptr<mv::Function<void(const Json&)>>> targets;
  auto [b, end] = listeners_.equal_range(event);
  // The shared pointers keep each listener alive through the round: one removed midway is still
  // called, and one added waits for the next event.
  for (auto i = b; i != end; ++i) targets.push_back(i->second);
  delivery([&] {
    for (auto& t : targets) (*t)(payload);
  });
}

Unsubscribe FakePage::onVisibilityChange(mv::Function<void(bool)> fn) {
  auto entry = std::make_shared<mv::Function<void(bool)>>(std::move(fn));
  visibilityListeners_.push_back(entry);
  return removerFor(visibilityListeners_, entry);
}

void FakePage::setVisible(bool v) {
  // Set first, so that a listener asking visible() sees the new state.
  isVisible = v;
  auto copy = visibilityListeners_;
  delivery([&] {
    for (auto& l : copy) (*l)(v);
  });
}

Future<NotificationPermission, std::string> FakePage::requestNotificationPermission() {
  ++permissionRequests;
  permission = permissionAnswer;
  return Future<NotificationPermission, std::string>::resolved(permission);
}

bool FakePage::showNotification(const NotificationRequest& r) {
  if (permission != NotificationPermission::Granted) return false;
  notifications.push_back(r);
  return true;
}

bool FakePage::playTones(const std::vector<Tone>& tones, int) {
  if (!audio) return false;
  played.push_back(tones);
  return true;
}

Future<Unit, std::string> FakePage::copyText(const std::string& text) {
  if (!clipboardWorks) return Future<Unit, std::string>::rejected("clipboard refused");
  copied.push_back(text);
  return Future<Unit, std::string>::resolved({});
}

Unsubscribe FakePage::onKeyDown(mv::Function<bool(const KeyPress&)> fn) {
  auto entry = std::make_shared<mv::Function<bool(const KeyPress&)>>(std::move(fn));
  keyListeners_.push_back(entry);
  return removerFor(keyListeners_, entry);
}

bool FakePage::pressKey(const KeyPress& k) {
  bool cancelled = false;
  auto copy = keyListeners_;
  delivery([&] {
    // The listener is called before the ||, so a cancelled key still reaches the remaining
    // listeners.
    for (auto& l : copy) cancelled = (*l)(k) || cancelled;
  });
  return cancelled;
}

}  // namespace mv::fake
