// The service on real loopback sockets, driven the way the client drives it: HTTP calls,
// the WebSocket, the sign-in pages. The world runs on a manual clock moved by /test/advance.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "server.hpp"

namespace mv::loopback {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Resp {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  json j() const { return json::parse(body, nullptr, false); }
};

struct ServiceSetup {
  Options world = quietWorld();
  ApiOptions api = testApi();
  ServerOptions server = quietServer();
  static Options quietWorld() {
    Options o;
    o.botMissRate = 0;
    o.botDisputeRate = 0;
    return o;
  }
  static ApiOptions testApi() {
    ApiOptions a;
    a.testMode = true;
    a.minimumVersion = "0.1.14";
    return a;
  }
  static ServerOptions quietServer() {
    ServerOptions s;
    s.port = 0;
    s.log = false;
    return s;
  }
};

class Service {
 public:
  explicit Service(ServiceSetup setup = {})
      : clock_(1.0, true), world_(setup.world, &clock_), api_(world_, setup.api), server_(ioc_, world_, api_, setup.server) {
    server_.start();
    port_ = server_.port();
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~Service() {
    asio::post(ioc_, [this] {
      server_.stop();
      ioc_.stop();
    });
    thread_.join();
  }
  unsigned short port() const { return port_; }
  std::uint64_t acceptErrors() {  // read on the service's own thread
    std::promise<std::uint64_t> p;
    asio::post(ioc_, [&] { p.set_value(server_.acceptErrors()); });
    return p.get_future().get();
  }

 private:
  asio::io_context ioc_;
  Clock clock_;
  World world_;
  Api api_;
  Server server_;
  unsigned short port_;
  std::thread thread_;
};

class Protocol : public ::testing::Test {
 protected:
  std::unique_ptr<Service> svc = std::make_unique<Service>();
  void restart(ServiceSetup setup = {}) {
    svc.reset();
    svc = std::make_unique<Service>(std::move(setup));
  }
  unsigned short port() const { return svc->port(); }
  static constexpr const char* kClientOrigin = "http://127.0.0.1:5173";

  // from: the loopback address the call comes from (any of 127.0.0.0/8), as another client's.
  Resp call(const std::string& method, const std::string& target, const std::string& body = "",
            std::map<std::string, std::string> headers = {}, const std::string& from = "") {
    asio::io_context ioc;
    beast::tcp_stream s(ioc);
    if (!from.empty()) {
      s.socket().open(tcp::v4());
      s.socket().bind(tcp::endpoint(asio::ip::make_address(from), 0));
    }
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
    s.expires_after(std::chrono::seconds(30));  // a guard against hanging, not a speed check
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty() && !headers.count("Content-Type")) req.set(http::field::content_type, "application/json");
    for (auto& [k, v] : headers) req.set(k, v);
    req.body() = body;
    req.prepare_payload();
    http::write(s, req);
    beast::flat_buffer buf;
    http::response_parser<http::string_body> p;
    p.body_limit(8 * 1024 * 1024);
    http::read(s, buf, p);
    Resp r;
    r.status = p.get().result_int();
    for (auto& f : p.get()) r.headers[lower(std::string(f.name_string()))] = std::string(f.value());
    r.body = p.get().body();
    return r;
  }
  Resp authed(const std::string& method, const std::string& target, const std::string& token, const json& body = nullptr) {
    return call(method, target, body.is_null() ? "" : body.dump(), {{"Authorization", "Bearer " + token}, {"X-Client-Version", "0.1.14"}});
  }
  // The browser's part of the web sign-in: the page, then the form with the given choice.
  Resp webSignIn(const std::string& choice, const std::string& query = "") {
    auto page = call("GET", "/auth/discord/start" + query);
    std::smatch m;
    EXPECT_TRUE(std::regex_search(page.body, m, std::regex("name='web' value='([0-9a-f]+)'"))) << page.body;
    return call("POST", "/auth/page", "web=" + m[1].str() + "&" + choice, {{"Content-Type", "application/x-www-form-urlencoded"}});
  }
  static std::string cookieOf(const Resp& r) {
    auto c = r.headers.count("set-cookie") ? r.headers.at("set-cookie") : std::string();
    return c.substr(0, c.find(';'));
  }
  Resp cookied(const std::string& method, const std::string& target, const std::string& cookie, const json& body = nullptr) {
    return call(method, target, body.is_null() ? "" : body.dump(), {{"Cookie", cookie}, {"Origin", kClientOrigin}, {"X-Client-Version", "0.1.14"}});
  }
  std::string login(const std::string& uid) { return call("POST", "/test/login", json{{"userId", uid}}.dump()).j()["token"]; }
  void advance(int seconds) { ASSERT_EQ(call("POST", "/test/advance", json{{"seconds", seconds}}.dump()).status, 200); }

  struct Socket {
    asio::io_context ioc;
    websocket::stream<beast::tcp_stream> ws{ioc};
    std::vector<json> seen;
    Socket(unsigned short port, const std::string& query, std::map<std::string, std::string> headers = {}) {
      beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
      ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (auto& [k, v] : headers) req.set(k, v);
      }));
      ws.handshake("127.0.0.1", "/ws" + query);
    }
    // One frame. A close, or nothing for 20 seconds, throws: a missing event fails the test
    // instead of holding it up (the stream's timer applies to asynchronous reads only).
    std::string frame() {
      beast::flat_buffer buf;
      beast::error_code result;
      beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(20));
      ws.async_read(buf, [&](beast::error_code ec, std::size_t) { result = ec; });
      ioc.restart();
      ioc.run();
      if (result) throw beast::system_error(result);
      return beast::buffers_to_string(buf.data());
    }
    // The next event of this type; everything read on the way is kept in `seen`.
    json next(const std::string& type) {
      for (;;) {
        auto ev = json::parse(frame());
        seen.push_back(ev);
        if (ev.value("type", "") == type) return ev;
      }
    }
    bool saw(const std::string& type) const {
      return std::any_of(seen.begin(), seen.end(), [&](auto& e) { return e.value("type", "") == type; });
    }
    int closeCode() {  // reads until the service closes the socket; 0 when it never does
      try {
        for (;;) frame();
      } catch (const beast::system_error&) {
        return ws.reason().code;
      }
    }
  };

  // The account signed in with its socket open, as the client is after sign-in.
  struct SignedIn {
    std::string token;
    std::unique_ptr<Socket> socket;
  };
  SignedIn signIn(const std::string& uid) {
    auto token = login(uid);
    return {token, std::make_unique<Socket>(port(), "?token=" + token + "&v=0.1.14")};
  }

  bool inMatch(const std::string& uid) {
    json state = call("GET", "/test/state").j();
    for (auto& m : state["matches"])
      for (auto& t : {m["team1"], m["team2"]})
        for (auto& u : t)
          if (u == uid) return true;
    return false;
  }

  // Queues the user, accepts, hosts the lobby when asked, and stops when the match is live.
  std::string playToLive(Socket& sock, const std::string& me, const std::string& token,
                         const std::function<void(const json&)>& onFound = nullptr) {
    EXPECT_EQ(authed("POST", "/queue/join", token, {{"regions", {"na"}}}).status, 200);
    sock.next("queue.joined");
    for (int i = 0; i < 60 && !inMatch(me); ++i) advance(1);
    auto found = sock.next("match.found");
    std::string id = found["match"]["id"];
    if (onFound) onFound(found["match"]);
    auto acc = authed("POST", "/match/" + id + "/accept", token);
    EXPECT_EQ(acc.status, 200) << acc.body << authed("GET", "/match/" + id, token).body;
    for (int i = 0; i < 200; ++i) {
      advance(3);
      auto m = authed("GET", "/match/" + id, token).j();
      if (m["state"] == "LIVE") return id;
      if (m["state"] == "PARTY_UP" && m.value("lobbyHostId", "") == me && !m.contains("lobbyCode"))
        EXPECT_EQ(authed("POST", "/match/" + id + "/lobby", token, {{"code", "SAZ-0001"}}).status, 200);
    }
    ADD_FAILURE() << "match " << id << " never went live";
    return id;
  }
};

}  // namespace mv::loopback
