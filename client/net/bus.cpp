#include "net/bus.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <random>

#include <sys/random.h>

#include "core/json_read.h"
#include "net/url.h"
#include "marvolt/identity.h"

namespace mv {

RealtimeBus::RealtimeBus(Platform platform, std::string baseUrl, const SessionStore& session,
                         mv::Function<double()> random)
    : platform_(platform), baseUrl_(std::move(baseUrl)), session_(session), random_(std::move(random)) {
  if (!random_) {
    // Seeded from the system's entropy (the page's crypto in the browser): clients dropped by the
    // same outage must not all come back in step. std::random_device would do the same with
    // error-reporting machinery the client has no other use for.
    uint32_t seed = 0;
    if (getentropy(&seed, sizeof seed) != 0) seed = uint32_t(platform_.clock.nowMs());
    auto engine = std::make_shared<std::mt19937>(seed);
    random_ = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
  }
}

RealtimeBus::~RealtimeBus() {
  *alive_ = false;
  cancelReconnect();
  stopHeartbeat();
  socket_.reset();
}

Unsubscribe RealtimeBus::on(Listener listener) {
  if (!listener) return [] {};
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
  return [this, alive = std::weak_ptr<bool>(alive_), weak = std::weak_ptr<ListenerFn>(listener)] {
    if (alive.expired()) return;
    if (auto l = weak.lock()) std::erase(listeners_, l);
  };
}

void RealtimeBus::emit(const Json& event) {
  // Over a copy: listeners added or removed meanwhile take effect with the next event.
  auto listeners = listeners_;
  for (auto& l : listeners) {
    try {
      (*l)(event);
    } catch (const std::exception& e) {
      platform_.page.log(LogLevel::Error, std::string("bus listener threw: ") + e.what());
    } catch (...) {
      platform_.page.log(LogLevel::Error, "bus listener threw");
    }
  }
}

std::string RealtimeBus::socketUrl(const std::optional<std::string>& token) const {
  std::string rest = baseUrl_;
  std::string scheme;
  if (auto colon = rest.find("://"); colon != std::string::npos) {
    scheme = rest.substr(0, colon);
    rest = rest.substr(colon + 3);
  }
  std::string lower;
  for (char c : scheme) lower += char(std::tolower(static_cast<unsigned char>(c)));
  std::string wsScheme = lower == "https" ? "wss" : lower == "http" ? "ws" : lower;
  // Only the origin survives: the socket lives at "/ws" whatever path the base URL had.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  std::string url = wsScheme + "://" + rest + "/ws?";
  if (token) url += "token=" + encodeComponent(*token) + "&";
  url += "v=" + encodeComponent(identity::kVersion);
  return url;
}

void RealtimeBus::connect() {
  auto token = session_.read();
  closedByUs_ = false;
  cancelReconnect();
  dropSocket();
  const uint64_t generation = ++generation_;
  std::string url = socketUrl(token);
  setStatus("connecting");
  if (generation != generation_) return;  // a listener connected again meanwhile

  SocketHandlers handlers;
  auto alive = std::weak_ptr<bool>(alive_);
  handlers.onOpen = [this, alive, generation] {
    if (!alive.expired()) onOpen(generation);
  };
  handlers.onMessage = [this, alive, generation](const std::string& text) {
    if (!alive.expired()) onFrame(generation, text);
  };
  handlers.onClose = [this, alive, generation](int code, const std::string&) {
    if (!alive.expired()) onClose(generation, code);
  };
  handlers.onError = [] {};  // a failed socket always ends in a close
  try {
    socket_ = platform_.sockets.open(url, std::move(handlers));
  } catch (...) {
    socket_.reset();
  }
  // A socket that could not even be created behaves as one that dropped.
  if (!socket_ && generation == generation_) onClose(generation, 1006);
}

void RealtimeBus::disconnect() {
  closedByUs_ = true;
  cancelReconnect();
  stopHeartbeat();
  dropSocket();
  ++generation_;
  setStatus("disconnected");
}

void RealtimeBus::send(const Json& message) {
  if (!socket_ || status_ != "connected") return;
  try {
    socket_->send(message.dump());
  } catch (...) {
  }
}

void RealtimeBus::setStatus(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  emit(Json{{"type", "connection.status"}, {"status", status}});
}

void RealtimeBus::onOpen(uint64_t generation) {
  if (generation != generation_) return;
  attempts_ = 0;
  stopHeartbeat();
  setStatus("connected");
  if (generation != generation_) return;
  send(Json{{"type", "heartbeat"}});
  heartbeat_ = platform_.timers.setInterval(kHeartbeatMs, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) send(Json{{"type", "heartbeat"}});
  });
}

void RealtimeBus::onFrame(uint64_t generation, const std::string& text) {
  if (generation != generation_) return;
  Json event = json::parseOrNull(text);
  auto type = json::text(event, "type");
  if (!type || type->empty()) return;
  emit(event);
}

void RealtimeBus::onClose(uint64_t generation, int code) {
  if (generation != generation_) return;
  stopHeartbeat();
  dropSocket();
  const uint64_t mine = ++generation_;  // a second close of the same socket is late too
  const bool stop = closedByUs_ || code == kSessionRefused;
  setStatus("disconnected");
  if (code == kSessionRefused) emit(Json{{"type", "auth.expired"}});
  // A listener may have connected again meanwhile; that socket is in charge now.
  if (stop || mine != generation_) return;
  scheduleReconnect();
}

void RealtimeBus::stopHeartbeat() {
  if (heartbeat_) platform_.timers.clear(*heartbeat_);
  heartbeat_.reset();
}

void RealtimeBus::scheduleReconnect() {
  cancelReconnect();
  ++attempts_;
  const int exponent = std::min(attempts_ - 1, 30);
  const int64_t ceiling = std::min<int64_t>(kMaxDelayMs, kBaseDelayMs << exponent);
  double r = random_();
  if (!(r >= 0.0 && r < 1.0)) r = 0.0;
  const auto delay = int64_t(std::floor(double(ceiling) * (0.5 + 0.5 * r)));
  nextAttemptAt_ = platform_.clock.nowMs() + delay;
  reconnectTimer_ = platform_.timers.setTimeout(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired()) return;
    reconnectTimer_.reset();
    nextAttemptAt_.reset();
    connect();
  });
}

void RealtimeBus::cancelReconnect() {
  if (reconnectTimer_) platform_.timers.clear(*reconnectTimer_);
  reconnectTimer_.reset();
  nextAttemptAt_.reset();
}

void RealtimeBus::dropSocket() {
  auto old = std::move(socket_);
  if (!old) return;
  try {
    old->close();
  } catch (...) {
  }
}

}  // namespace mv
