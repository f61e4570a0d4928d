/*
 * Runs a Boost.Asio server with two listeners: one answers API calls and upgrades /ws to
 * WebSocket, the other serves the web client's files. An accepted socket becomes an HttpSession,
 * which loops over requests and, on an upgrade, hands its socket and connection slot to a
 * WsSession. Events travel the other way: World calls the callbacks set in start(), which find a
 * user's sockets in Impl and queue text on them. Pending handlers hold shared_ptrs that keep
 * sessions and Impl alive between steps. The shared maps and counters have no lock, so handlers
 * and World's callbacks must run one at a time.
 */
#include "server.hpp"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "send_queue.hpp"

namespace mv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class WsSession;

// State shared by both listeners and the sessions. Pending handlers and sessions hold it by
// shared_ptr, so it can outlive the Server object.
struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
  // Held by reference: the context, World and Api must outlive the last session or handler, not
  // just the Server.
  asio::io_context& ioc;
  World& world;
  Api& api;
  ServerOptions opts;
  tcp::acceptor acceptor;
  tcp::acceptor webAcceptor;
  // One timer per listener, because setting a new expiry cancels the wait already pending on that
  // timer.
  asio::steady_timer acceptorRetry, webAcceptorRetry;
  asio::steady_timer ticker;
  // Raw pointers that own nothing. A session adds itself once its handshake succeeds and removes
  // itself in unregister(), while a pending handler still holds it.
  std::map<std::string, std::set<WsSession*>> sockets;  // by user id
  // Chat allowance per account, however many sockets it opens.
  std::map<std::string, Allowance> chat;
  std::uint64_t socketsOpened = 0;
  // Test control: users whose sockets are refused until then, to open a gap in their events.
  std::map<std::string, std::chrono::steady_clock::time_point> heldOff;
  // Counted through ConnectionSlot and compared with maxConnections in accept(); both listeners
  // draw on the same number.
  std::size_t connections = 0;
  std::uint64_t acceptErrors = 0;
  bool stopped = false;

  Impl(asio::io_context& io, World& w, Api& a, ServerOptions o)
      : ioc(io), world(w), api(a), opts(std::move(o)), acceptor(io), webAcceptor(io), acceptorRetry(io), webAcceptorRetry(io), ticker(io) {}

  // Throws if a step fails, so a port already in use surfaces from start(). The host must be a
  // numeric address, since make_address resolves no names. The reuse option has to be set between
  // open and bind to have effect on the bind.
  void listen(tcp::acceptor& acc, unsigned short port) {
    tcp::endpoint ep(asio::ip::make_address(opts.host), port);
    acc.open(ep.protocol());
    acc.set_option(asio::socket_base::reuse_address(true));
    acc.bind(ep);
    acc.listen(asio::socket_base::max_listen_connections);
  }
  void accept(tcp::acceptor& acc, asio::steady_timer& retry, bool web);
  // Re-arms itself after the world's tick has finished, so two ticks can't overlap; the period is
  // 100 ms plus the time the tick took.
  void tick() {
    if (stopped) return;
    ticker.expires_after(std::chrono::milliseconds(100));
    ticker.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->stopped) return;
      // An exception leaving the handler would come out of the io_context's run() and skip the
      // re-arming below, ending the ticks.
      try {
        self->world.tick();
      } catch (const std::exception& e) {
        std::cerr << "world tick failed: " << e.what() << "\n";
      }
      self->tick();
    });
  }
  void pushTo(const std::string& uid, const json& ev);
  void closeUser(const std::string& uid, int code);
  // An expired hold is erased by the first lookup after its end. With a hold of 5000 ms, a lookup
  // at 4999 ms answers true; one at 5000 ms erases the entry and answers false.
  bool isHeldOff(const std::string& uid) {
    auto it = heldOff.find(uid);
    if (it == heldOff.end()) return false;
    if (std::chrono::steady_clock::now() < it->second) return true;
    heldOff.erase(it);
    return false;
  }
  void closeSession(const std::string& session, int code);
  void log(const std::string& line) {
    if (!opts.log) return;
    if (opts.logSink) opts.logSink(line);
    else std::cerr << line << "\n";
  }
  void logLine(const std::string& method, const std::string& target, int status, std::chrono::steady_clock::time_point t0) {
    if (!opts.log) return;
    // Only the path, and no secret in it: a query may carry a session token, and a hand-off's
    // poll address is the hand-off's secret.
    auto path = target.substr(0, target.find('?'));
    static const std::string poll = "/auth/desktop/poll/";
    // "/auth/desktop/poll/abc?x=1" is logged as "/auth/desktop/poll/…": the query went first, then
    // what follows the prefix.
    if (path.rfind(poll, 0) == 0) path = poll + "…";
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    log(method + " " + path + " " + std::to_string(status) + " " + std::to_string(ms) + "ms");
  }
};

// One counted connection; the count drops when the connection's last owner lets it go.
struct ConnectionSlot {
  std::shared_ptr<Server::Impl> srv;
  explicit ConnectionSlot(std::shared_ptr<Server::Impl> s) : srv(std::move(s)) { ++srv->connections; }
  ~ConnectionSlot() { --srv->connections; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
};

// ---------------------------------------------------------------- WebSocket

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  // opened_ is read through srv_, not through the moved-from parameter; this works because srv_ is
  // declared, and so initialised, before opened_.
  WsSession(tcp::socket&& s, std::shared_ptr<Server::Impl> srv, std::unique_ptr<ConnectionSlot> slot)
      : ws_(std::move(s)), srv_(std::move(srv)), slot_(std::move(slot)), opened_(++srv_->socketsOpened) {}

  void run(http::request<http::string_body> req, Api::SocketAuth auth) {
    // Half the idle time without a frame brings a ping; a peer that answers nothing by the end
    // is gone and gives its connection back. Browsers answer pings even in a hidden tab.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    // The floor turns a setting of zero or less into 10 ms.
    timeouts.idle_timeout = std::max(srv_->opts.socketIdle, std::chrono::milliseconds(10));
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    // A larger message fails the pending read, which ends the session through unregister().
    ws_.read_message_max(16 * 1024);
    ws_.async_accept(req, [self = shared_from_this(), auth](beast::error_code ec) {
      if (ec) return;
      // Tested before the uid, so an outdated client gets this message even when its session isn't
      // valid. registered_ stays false, so World is not told of the socket and read() discards
      // what it sends.
      if (auth.tooOld) {
        // Told the way the client understands (as on a refused call); the socket stays open but
        // carries nothing else, so the client neither counts as online nor reconnects in a loop.
        self->send(json{{"type", "client.tooOld"}, {"minimum", self->srv_->api.options().minimumVersion}}.dump());
        return self->read();
      }
      // Refused after the handshake, not with an HTTP status: a browser's script can read a
      // WebSocket close code but not the status of a failed upgrade.
      if (!auth.uid) return self->closeWith(4401, "session not valid");
      self->uid_ = *auth.uid;
      self->session_ = auth.session;
      // Must come before the insert, so the newcomer is neither counted among the old sockets nor
      // picked for closing.
      self->makeRoom();
      // The socket is in the map before World hears of it, so events pushed during connected() or
      // flush() reach it too.
      self->srv_->sockets[*auth.uid].insert(self.get());
      self->registered_ = true;
      self->srv_->world.connected(*auth.uid);
      self->srv_->world.flush();
      self->sendCounts();
      self->read();
    });
  }

  void sendCounts() {
    json c = srv_->world.queueStats();
    c["type"] = "queue.counts";
    send(c.dump());
  }

  // Start means no write is running, so one begins here. Queued needs nothing, because the running
  // write's handler goes on to the next frame; Closed discards the text.
  void send(std::string text) {
    switch (queue_.push(std::move(text))) {
      case SendQueue::Push::Start: return write();
      case SendQueue::Push::Full: return drop();  // a client that never reads is cut off
      default: return;
    }
  }

  void closeWith(int code, const char* reason) {
    // A second call does nothing, so the first code and reason stand. drop() sets the same flag,
    // which keeps a close handshake from starting on a socket it has already shut.
    if (closing_) return;
    closing_ = true;
    // Discards waiting frames but keeps the one being written, whose bytes the pending write still
    // reads.
    queue_.close();
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                    [self = shared_from_this()](beast::error_code) { self->unregister(); });
  }

  const std::string& uid() const { return uid_; }
  const std::string& session() const { return session_; }

 private:
  // An account has only so many sockets: the oldest of its open ones goes for a new one.
  void makeRoom() {
    auto it = srv_->sockets.find(uid_);
    if (it == srv_->sockets.end()) return;
    std::vector<WsSession*> open;
    for (auto s : it->second)
      if (!s->closing_) open.push_back(s);
    std::sort(open.begin(), open.end(), [](auto a, auto b) { return a->opened_ < b->opened_; });
    const std::size_t cap = std::max<std::size_t>(1, srv_->opts.socketsPerAccount);
    // Leaves cap - 1 sockets, so the new one makes cap. With cap 3 and 3 open, i = 0 passes (0 + 3
    // <= 3) and closes the oldest, then i = 1 stops the loop. The cap is at least 1, so a setting
    // of 0 still admits the newcomer.
    for (std::size_t i = 0; i + cap <= open.size(); ++i) open[i]->closeWith(1008, "too many connections for this account");
  }

  // Sends front() and repeats from its own handler until the queue is empty or closed. A stream
  // allows one write at a time, so start it just on Push::Start or after written() returns true.
  // The buffer points into the queued string without copying; adding to the deque's end leaves
  // that string in place.
  void write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        // Order matters: close() first drops the waiting frames and bars new ones, then written()
        // releases the failed one. The other way round, written() could mark the next frame as
        // being written although no write was started.
        self->queue_.close();
        self->queue_.written();
        return self->unregister();
      }
      if (self->queue_.written()) self->write();
    });
  }

  void drop() {
    // Not a polite close: the peer reads nothing, so a close frame would wait behind the stuck
    // write. Closing the socket ends that write; its frame is released when it reports back.
    closing_ = true;
    queue_.close();
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws_).socket().close(ec);
    // Unregisters now instead of waiting for the aborted read, so further events no longer find
    // this socket. The handlers still pending hold the session and call unregister() again without
    // effect.
    unregister();
  }

  // Keeps one read pending for the life of the socket, also when it is unregistered: Beast handles
  // pings, pongs and close frames while reading, and a failed read is how a lost peer is noticed.
  void read() {
    ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->unregister();
      std::string text = beast::buffers_to_string(self->buf_.data());
      // Without this the next message would be appended to this one in the buffer.
      self->buf_.consume(self->buf_.size());
      if (self->registered_) self->onMessage(text);
      self->read();
    });
  }

  bool chatAllowed() {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto& o = srv_->opts;
    // try_emplace creates the allowance on the account's first message and otherwise returns the
    // existing one, so opening another socket doesn't refill it.
    return srv_->chat.try_emplace(uid_, Allowance{o.chatBurst, now}).first->second.take(now, o.chatBurst, o.chatPerSecond);
  }

  void onMessage(const std::string& text) {
    if (auto answer = socketMessage(srv_->world, uid_, text, [this] { return chatAllowed(); })) send(answer->dump());
  }

  // Reached from failed reads and writes, finished closes and drop(), often more than once for a
  // socket. The flag lets the first call through, so each connected() is matched by one
  // disconnected(). An emptied set is erased, so a user id is in the map just while it has a
  // socket.
  void unregister() {
    if (!registered_) return;
    registered_ = false;
    auto it = srv_->sockets.find(uid_);
    if (it != srv_->sockets.end()) {
      it->second.erase(this);
      if (it->second.empty()) srv_->sockets.erase(it);
    }
    srv_->world.disconnected(uid_);
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<Server::Impl> srv_;
  std::unique_ptr<ConnectionSlot> slot_;
  beast::flat_buffer buf_;
  SendQueue queue_;
  std::string uid_, session_;
  bool registered_ = false, closing_ = false;
  std::uint64_t opened_;  // order of opening, for the per-account cap
};

// Returns what to send back to this socket, or nothing. Text that isn't a JSON object with a
// string "type" is ignored without an answer; parsing with exceptions turned off yields a
// discarded value instead of throwing.
std::optional<json> socketMessage(World& world, const std::string& uid, const std::string& text,
                                  const std::function<bool()>& chatAllowed) {
  json msg = json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object() || !msg.contains("type") || !msg["type"].is_string()) return std::nullopt;
  if (msg["type"] != "chat.send") return std::nullopt;  // heartbeats and anything unknown
  // Asked after the type check, so heartbeats cost no allowance, but before the message is
  // examined, so a malformed chat message does.
  if (!chatAllowed())
    return json{{"type", "chat.error"}, {"error", "RATE_LIMITED"}, {"message", "You are sending messages too fast; wait a moment"}};
  std::optional<json> answer;
  try {
    world.chatSend(uid, msg);
  } catch (const ApiError& e) {
    answer = json{{"type", "chat.error"}, {"error", e.code}, {"message", e.what()}};
  } catch (const json::exception&) {
    answer = json{{"type", "chat.error"}, {"error", "BAD_REQUEST"}, {"message", "Malformed chat message"}};
  }
  world.flush();
  return answer;
}

// Serialises the event once for the user's sockets. It loops over a copy because send() can end in
// drop(), whose unregister() erases from the set and perhaps the map entry itself. The copied
// pointers stay valid, as a dropped session is still held by its pending handlers.
void Server::Impl::pushTo(const std::string& uid, const json& ev) {
  auto it = sockets.find(uid);
  if (it == sockets.end()) return;
  auto text = ev.dump();
  auto copy = it->second;  // sending may unregister
  for (auto s : copy) s->send(text);
}

void Server::Impl::closeUser(const std::string& uid, int code) {
  auto it = sockets.find(uid);
  if (it == sockets.end()) return;
  auto copy = it->second;
  for (auto s : copy) s->closeWith(code, code == 4401 ? "session revoked" : "going away");
}

// Sockets are keyed by user, so finding a session means scanning them all. Matches are collected
// first, which keeps the closing apart from the iteration over the maps.
void Server::Impl::closeSession(const std::string& session, int code) {
  std::vector<WsSession*> hit;
  for (auto& [uid, set] : sockets)
    for (auto s : set)
      if (s->session() == session) hit.push_back(s);
  for (auto s : hit) s->closeWith(code, "signed out");
}

// ---------------------------------------------------------------- HTTP

namespace {
// The extension is matched by exact case: "app.min.js" gives ".js" and text/javascript, while
// "LOGO.PNG" and a name without extension fall back to octet-stream.
std::string mimeOf(const std::string& path) {
  auto ext = std::filesystem::path(path).extension().string();
  static const std::map<std::string, std::string> types{
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".mjs", "text/javascript"}, {".css", "text/css"},
      {".wasm", "application/wasm"}, {".json", "application/json"}, {".png", "image/png"}, {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"}, {".woff2", "font/woff2"}, {".map", "application/json"}, {".txt", "text/plain"}};
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}
}  // namespace

// One connection on either listener, handling one request at a time: read(), onRead(), send(),
// then read() again if the connection is kept. The pending operation's handler owns the session,
// so it is destroyed when a step starts nothing further.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& s, std::shared_ptr<Server::Impl> srv, bool web)
      : stream_(std::move(s)), srv_(srv), slot_(std::make_unique<ConnectionSlot>(srv)), web_(web) {}
  void run() { read(); }

 private:
  void read() {
    // A parser serves a single message, so each request needs a new one with its limits set again.
    // buf_ is kept, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(srv_->opts.bodyLimit);
    parser_->header_limit(16 * 1024);
    // Also covers the wait for a request to begin, so an idle kept-alive connection ends after 30
    // seconds.
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buf_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    // Taken once the request has been read, so logged times cover the handling and not a slow
    // upload.
    t0_ = std::chrono::steady_clock::now();
    // The peer has left or gone silent, so there is nobody to answer.
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == beast::error::timeout || ec == asio::error::connection_reset)
      return close();
    // These errors leave the rest of the request unread, and the next one couldn't be found in the
    // stream; hence keep is false.
    if (ec == http::error::body_limit) return replyError(413, "BODY_TOO_LARGE", "The request body is too large", false);
    if (ec == http::error::header_limit) return replyError(431, "HEADERS_TOO_LARGE", "The request headers are too large", false);
    if (ec) return replyError(400, "BAD_REQUEST", "The request could not be read", false);
    auto req = parser_->release();
    // The query is cut off before comparing, so "/ws?x=1" matches as well. The web listener takes
    // no upgrades.
    if (!web_ && websocket::is_upgrade(req) && std::string(req.target()).substr(0, std::string(req.target()).find('?')) == "/ws") {
      HttpRequest upgrade;
      upgrade.target = std::string(req.target());
      // Names are lower-cased because HTTP header names ignore case; lookups must use the
      // lower-case form.
      for (auto& f : req) upgrade.headers[lower(std::string(f.name_string()))] = std::string(f.value());
      auto auth = srv_->api.socketAuth(upgrade);
      // A held account's socket is refused before it opens: one accepted and then closed would
      // count as connected for a moment, and the client would reload as if it were back.
      if (!auth.tooOld && auth.uid && srv_->isHeldOff(*auth.uid))
        return replyError(503, "TRY_AGAIN_LATER", "The socket is held down; try again later", false);
      srv_->logLine("GET", "/ws", 101, t0_);
      // Moving the slot along keeps the connection counted throughout the switch. This session
      // starts no further operation and is destroyed once the handler returns.
      std::make_shared<WsSession>(stream_.release_socket(), srv_, std::move(slot_))->run(std::move(req), std::move(auth));
      return;
    }
    if (web_) return serveFile(req);
    HttpRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    for (auto& f : req) r.headers[lower(std::string(f.name_string()))] = std::string(f.value());
    r.body = std::move(req.body());
    beast::error_code peerError;
    // The error-code form is used because the peer may have disconnected already, which would make
    // the other form throw; r.peer then keeps its default.
    auto peer = stream_.socket().remote_endpoint(peerError);
    if (!peerError) r.peer = peer.address().to_string();
    HttpResponse out = srv_->api.handle(r);
    srv_->logLine(r.method, r.target, out.status, t0_);
    send(out, req.keep_alive(), req.version());
  }

  void replyError(int status, const std::string& code, const std::string& message, bool keep) {
    auto r = Api::error(status, code, message);
    srv_->logLine("-", "-", status, t0_);
    send(r, keep, 11);
  }

  void serveFile(const http::request<http::string_body>& req) {
    HttpResponse r;
    auto target = std::string(req.target());
    auto path = urlDecode(target.substr(0, target.find('?')), false);
    namespace fs = std::filesystem;
    // Anything that is not a plain file inside the web folder gets the app's index page.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(srv_->opts.webRoot, ec);
    fs::path file;
    bool inside = path.find("..") == std::string::npos && path.find('\0') == std::string::npos;
    // "/" skips the lookup and takes the index page below.
    if (inside && path != "/") {
      // relative_path() drops the leading slash; joining an absolute path would replace root
      // altogether. Canonicalising also resolves symbolic links: with root /w, "/js/a.js" gives
      // the relative path "js/a.js", while a link leading to /etc gives one starting with ".." and
      // is turned down.
      file = fs::weakly_canonical(root / fs::path(path).relative_path(), ec);
      auto rel = file.lexically_relative(root).string();
      inside = !ec && !rel.empty() && rel.rfind("..", 0) != 0 && fs::is_regular_file(file, ec);
    } else {
      inside = false;
    }
    if (!inside) file = root / "index.html";
    std::ifstream in(file, std::ios::binary);
    // Checked before the missing file, so another method gets 405 even when no index page exists.
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
      r = Api::error(405, "METHOD_NOT_ALLOWED", "Only GET is served here");
    } else if (!in) {
      r = Api::error(404, "NOT_FOUND", "The web client has not been built (" + srv_->opts.webRoot + ")");
    } else {
      std::ostringstream b;
      b << in.rdbuf();
      r.body = b.str();
      r.contentType = mimeOf(file.string());
      // The browser may store the file but has to ask again before using it, so a rebuilt client
      // is picked up on the next load.
      r.headers.emplace_back("Cache-Control", "no-cache");
    }
    srv_->logLine(std::string(req.method_string()), target, r.status, t0_);
    send(r, req.keep_alive(), req.version());
  }

  void send(const HttpResponse& given, bool keep, unsigned version) {
    // A line break in a header value would start a header of its own; nothing such goes out.
    const HttpResponse* r0 = &given;
    HttpResponse refused;
    for (auto& [k, v] : given.headers)
      if (v.find_first_of("\r\n") != std::string::npos || k.find_first_of("\r\n: ") != std::string::npos) {
        // The whole response is replaced, not just the bad header. Names are held to more than
        // values: a colon or space would break the header line too.
        refused = Api::error(500, "INTERNAL", "Something went wrong on the service");
        r0 = &refused;
      }
    const HttpResponse& r = *r0;
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), version);
    res->set(http::field::server, "marvolt-sandbox");
    if (!r.contentType.empty()) res->set(http::field::content_type, r.contentType);
    // insert() keeps several headers of the same name, such as Set-Cookie, where set() would leave
    // the last.
    for (auto& [k, v] : r.headers) res->insert(k, v);
    res->body() = r.body;
    res->keep_alive(keep);
    // Derives Content-Length from the body, so it has to follow the body's assignment.
    res->prepare_payload();
    // The write reads *res until it completes, so the handler holds the shared_ptr as well.
    http::async_write(stream_, *res, [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
      if (ec || !keep) return self->close();
      self->read();
    });
  }

  // Ends the sending side, so the peer sees the end of the response. The descriptor itself is
  // released with the session, after the last handler has let it go.
  void close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<Server::Impl> srv_;
  std::unique_ptr<ConnectionSlot> slot_;
  bool web_;
  beast::flat_buffer buf_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::chrono::steady_clock::time_point t0_;
};

// Keeps one accept pending per listener by calling itself from the handler. The captured
// references point into Impl, which self keeps alive.
void Server::Impl::accept(tcp::acceptor& acc, asio::steady_timer& retry, bool web) {
  acc.async_accept([self = shared_from_this(), &acc, &retry, web](beast::error_code ec, tcp::socket s) {
    // The flag is needed besides the abort code: a handler that was already queued when stop()
    // closed the acceptor arrives without that error.
    if (ec == asio::error::operation_aborted || self->stopped) return;
    if (ec) {
      ++self->acceptErrors;
      // Out of descriptors (or memory) the waiting connection stays queued and accept fails
      // again at once: wait a little instead of spinning.
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
          ec.value() == ENFILE) {
        retry.expires_after(std::chrono::milliseconds(100));
        retry.async_wait([self, &acc, &retry, web](beast::error_code e) {
          if (!e && !self->stopped) self->accept(acc, retry, web);
        });
        return;
      }
    } else if (self->connections >= self->opts.maxConnections) {
      beast::error_code ignored;
      s.close(ignored);
    } else {
      std::make_shared<HttpSession>(std::move(s), self, web)->run();
    }
    self->accept(acc, retry, web);
  });
}

// ---------------------------------------------------------------- Server

Server::Server(asio::io_context& ioc, World& world, Api& api, ServerOptions opts)
    : impl_(std::make_shared<Impl>(ioc, world, api, std::move(opts))) {}

Server::~Server() { stop(); }

void Server::start() {
  auto impl = impl_;
  impl->listen(impl->acceptor, impl->opts.port);
  if (impl->opts.webEnabled) impl->listen(impl->webAcceptor, impl->opts.webPort);
  // World keeps these callbacks, so they hold Impl weakly; a shared_ptr would keep it alive for as
  // long as World holds them.
  std::weak_ptr<Impl> weak = impl;
  impl->world.push = [weak](const std::string& uid, const json& ev) {
    if (auto s = weak.lock()) s->pushTo(uid, ev);
  };
  impl->world.revoke = [weak](const std::string& uid) {
    if (auto s = weak.lock()) s->closeUser(uid, 4401);
  };
  impl->world.endSession = [weak](const std::string& session) {
    if (auto s = weak.lock()) s->closeSession(session, 4401);
  };
  impl->world.dropSockets = [weak](const std::string& uid, int64_t holdMs) {
    auto s = weak.lock();
    if (!s) return;
    // Set before the closing, so a client that reconnects at once is already refused. A later call
    // for the same user replaces the earlier end time.
    s->heldOff[uid] = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    s->closeUser(uid, 1012);
  };
  impl->accept(impl->acceptor, impl->acceptorRetry, false);
  if (impl->opts.webEnabled) impl->accept(impl->webAcceptor, impl->webAcceptorRetry, true);
  impl->tick();
}

// Repeat calls do nothing, so the destructor may follow an explicit stop(). Closing the acceptors
// and cancelling the timers completes their pending handlers, which would otherwise keep Impl
// alive. Sessions already open are not closed here and hold Impl until they end.
void Server::stop() {
  if (!impl_ || impl_->stopped) return;
  impl_->stopped = true;
  beast::error_code ec;
  impl_->acceptor.close(ec);
  impl_->webAcceptor.close(ec);
  impl_->ticker.cancel();
  impl_->acceptorRetry.cancel();
  impl_->webAcceptorRetry.cancel();
  // World may go on raising events after this, so its callbacks are replaced by ones that do
  // nothing and stay callable.
  impl_->world.push = [](const std::string&, const json&) {};
  impl_->world.revoke = [](const std::string&) {};
  impl_->world.endSession = [](const std::string&) {};
  impl_->world.dropSockets = [](const std::string&, int64_t) {};
}

// Asked of the socket and not the options, because with port 0 the system picks the number. Throws
// if that listener isn't open, as webPort() does when the web side is disabled.
unsigned short Server::port() const { return impl_->acceptor.local_endpoint().port(); }
unsigned short Server::webPort() const { return impl_->webAcceptor.local_endpoint().port(); }
std::uint64_t Server::acceptErrors() const { return impl_->acceptErrors; }

}  // namespace mv
