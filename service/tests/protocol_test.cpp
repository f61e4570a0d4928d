// The service on real loopback sockets, driven the way the client drives it: HTTP calls,
// the WebSocket, the sign-in pages. The world runs on a manual clock moved by /test/advance.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <regex>
#include <thread>

#include "server.hpp"

namespace mv {
namespace {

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

class Service {
 public:
  Service() : clock_(1.0, true), world_(worldOptions(), &clock_), api_(world_, apiOptions()), server_(ioc_, world_, api_, serverOptions()) {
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

 private:
  static Options worldOptions() {
    Options o;
    o.botMissRate = 0;
    o.botDisputeRate = 0;
    return o;
  }
  static ApiOptions apiOptions() {
    ApiOptions a;
    a.testMode = true;
    a.minimumVersion = "0.1.14";
    return a;
  }
  static ServerOptions serverOptions() {
    ServerOptions s;
    s.port = 0;
    s.log = false;
    return s;
  }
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
  Service svc;

  Resp call(const std::string& method, const std::string& target, const std::string& body = "",
            std::map<std::string, std::string> headers = {}) {
    asio::io_context ioc;
    beast::tcp_stream s(ioc);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), svc.port()));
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
  std::string login(const std::string& uid) { return call("POST", "/test/login", json{{"userId", uid}}.dump()).j()["token"]; }
  void advance(int seconds) { ASSERT_EQ(call("POST", "/test/advance", json{{"seconds", seconds}}.dump()).status, 200); }

  struct Socket {
    asio::io_context ioc;
    websocket::stream<beast::tcp_stream> ws{ioc};
    std::vector<json> seen;
    Socket(unsigned short port, const std::string& query) {
      beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
      ws.handshake("127.0.0.1", "/ws" + query);
    }
    // The next event of this type; everything read on the way is kept in `seen`.
    json next(const std::string& type) {
      for (;;) {
        beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(20));
        beast::flat_buffer buf;
        ws.read(buf);
        auto ev = json::parse(beast::buffers_to_string(buf.data()));
        seen.push_back(ev);
        if (ev.value("type", "") == type) return ev;
      }
    }
    bool saw(const std::string& type) const {
      return std::any_of(seen.begin(), seen.end(), [&](auto& e) { return e.value("type", "") == type; });
    }
    int closeCode() {  // reads until the service closes the socket
      try {
        for (;;) {
          beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(20));
          beast::flat_buffer buf;
          ws.read(buf);
        }
      } catch (const beast::system_error&) {
        return ws.reason().code;
      }
    }
  };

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

TEST_F(Protocol, FullMatchFromQueueToResolution) {
  const std::string me = "u1000";
  auto token = login(me);
  Socket sock(svc.port(), "?token=" + token + "&v=0.1.14");
  auto counts = sock.next("queue.counts");
  EXPECT_TRUE(counts.contains("online") && counts.contains("inQueue") && counts.contains("inMatch"));

  auto id = playToLive(sock, me, token);
  auto m = authed("GET", "/match/" + id, token).j();
  int side = 0;
  for (auto& p : m["team1"]) side = p["id"] == me ? 1 : side;
  for (auto& p : m["team2"]) side = p["id"] == me ? 2 : side;
  ASSERT_NE(side, 0);
  EXPECT_TRUE(m.contains("mapId"));
  EXPECT_TRUE(m.contains("lobbyCode"));
  std::string winner = side == 1 ? "TEAM1" : "TEAM2";
  ASSERT_EQ(authed("POST", "/match/" + id + "/report", token, {{"winner", winner}}).status, 200);
  EXPECT_EQ(authed("GET", "/match/" + id, token).j()["myReport"], winner);
  advance(10);
  auto resolved = sock.next("match.resolved");
  EXPECT_EQ(resolved["matchId"], id);
  EXPECT_EQ(resolved["result"], winner);
  EXPECT_TRUE(resolved.contains("tierBefore") && resolved.contains("tierAfter"));
  EXPECT_EQ(resolved["placementsRemaining"], 4);
  for (auto type : {"match.accept.progress", "match.veto", "match.lobby", "match.state"}) EXPECT_TRUE(sock.saw(type)) << type;

  auto hist = authed("GET", "/me/history?limit=25", token).j();
  ASSERT_TRUE(hist.is_array() && !hist.empty());
  EXPECT_EQ(hist[0]["matchId"], id);
  EXPECT_EQ(hist[0]["result"], winner);
  EXPECT_EQ(authed("GET", "/me", token).j()["placementsRemaining"], 4);
}

TEST_F(Protocol, DisputeIsSettledByAGameMaster) {
  const std::string me = "u1000";
  auto token = login(me);
  auto gm = login("u1004");
  Socket sock(svc.port(), "?token=" + token + "&v=0.1.14");
  auto id = playToLive(sock, me, token, [&](const json& match) {
    // Make the other side's simulated captain contradict whatever we report.
    bool mine1 = false;
    for (auto& p : match["team1"]) mine1 = mine1 || p["id"] == me;
    std::string theirCaptain = mine1 ? match["captain2"] : match["captain1"];
    ASSERT_EQ(call("POST", "/test/users/" + theirCaptain, json{{"botMode", "disagree"}}.dump()).status, 200);
  });
  auto m = authed("GET", "/match/" + id, token).j();
  bool mine1 = false;
  for (auto& p : m["team1"]) mine1 = mine1 || p["id"] == me;
  ASSERT_EQ(authed("POST", "/match/" + id + "/report", token, {{"winner", mine1 ? "TEAM1" : "TEAM2"}}).status, 200);
  advance(15);
  for (;;) {
    auto st = sock.next("match.state");
    if (st["state"] == "DISPUTED") break;
  }
  EXPECT_EQ(authed("GET", "/mod/disputes", token).status, 403);  // players cannot see the console
  auto disputes = authed("GET", "/mod/disputes", gm).j();
  auto it = std::find_if(disputes.begin(), disputes.end(), [&](auto& d) { return d["matchId"] == id; });
  ASSERT_NE(it, disputes.end());
  EXPECT_EQ((*it)["reports"].size(), 2u);
  auto r = authed("POST", "/mod/disputes/" + id + "/resolve", gm, {{"winner", "TEAM2"}, {"note", "Replay reviewed"}});
  ASSERT_EQ(r.status, 200) << r.body;
  auto resolved = sock.next("match.resolved");
  EXPECT_EQ(resolved["result"], "TEAM2");
  auto audit = authed("GET", "/mod/audit?limit=200", gm).j()["entries"];
  EXPECT_EQ(audit[0]["eventType"], "dispute.resolved");
}

TEST_F(Protocol, DesktopHandoffAndWebCookieSignIn) {
  auto start = call("POST", "/auth/desktop/start");
  ASSERT_EQ(start.status, 200);
  auto s = start.j();
  std::string id = s["handoffId"];
  EXPECT_GT(s["expiresInSeconds"].get<int>(), 0);
  EXPECT_EQ(call("GET", "/auth/desktop/poll/" + id).j()["status"], "pending");
  std::string url = s["url"];
  auto page = call("GET", url.substr(url.find("/auth/")));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("steady.eu"), std::string::npos);
  EXPECT_EQ(call("POST", "/auth/page", "handoff=" + id + "&userId=u1001", {{"Content-Type", "application/x-www-form-urlencoded"}}).status, 200);
  auto ready = call("GET", "/auth/desktop/poll/" + id).j();
  ASSERT_EQ(ready["status"], "ready");
  EXPECT_EQ(ready["token"].get<std::string>().size(), 64u);
  EXPECT_EQ(call("GET", "/auth/desktop/poll/" + id).status, 410);
  EXPECT_EQ(authed("GET", "/me", ready["token"]).j()["discordName"], "steady.eu");

  auto web = call("GET", "/auth/discord/start");
  std::smatch mm;
  ASSERT_TRUE(std::regex_search(web.body, mm, std::regex("name='web' value='([0-9a-f]+)'")));
  auto back = call("POST", "/auth/page", "web=" + mm[1].str() + "&newName=fresh.player", {{"Content-Type", "application/x-www-form-urlencoded"}});
  ASSERT_EQ(back.status, 302);
  EXPECT_EQ(back.headers["location"], "http://127.0.0.1:5173/");
  auto cookie = back.headers["set-cookie"];
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  auto me = call("GET", "/me", "", {{"Cookie", cookie.substr(0, cookie.find(';'))}, {"Origin", "http://127.0.0.1:5173"}});
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.j()["discordName"], "fresh.player");
  EXPECT_TRUE(me.j()["inGameName"].is_null());
  EXPECT_EQ(me.headers["access-control-allow-credentials"], "true");
  EXPECT_EQ(me.headers["access-control-allow-origin"], "http://127.0.0.1:5173");

  web = call("GET", "/auth/discord/start");
  ASSERT_TRUE(std::regex_search(web.body, mm, std::regex("name='web' value='([0-9a-f]+)'")));
  auto banned = call("POST", "/auth/page", "web=" + mm[1].str() + "&userId=u1007", {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(banned.status, 302);
  EXPECT_NE(banned.headers["location"].find("error=BANNED"), std::string::npos);
  EXPECT_EQ(banned.headers.count("set-cookie"), 0u);
}

TEST_F(Protocol, OldClientsGet426WithTheMinimum) {
  auto r = call("GET", "/config", "", {{"X-Client-Version", "0.1.13"}});
  EXPECT_EQ(r.status, 426);
  EXPECT_EQ(r.j()["error"], "CLIENT_TOO_OLD");
  EXPECT_EQ(r.j()["minimum"], "0.1.14");
  EXPECT_EQ(call("GET", "/config", "", {{"X-Client-Version", "0.1.14"}}).status, 200);
  auto pre = call("OPTIONS", "/me", "", {{"Origin", "marvolt://app"}, {"Access-Control-Request-Method", "GET"}});
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.headers["access-control-allow-origin"], "marvolt://app");
  EXPECT_NE(pre.headers["access-control-allow-headers"].find("X-Client-Version"), std::string::npos);
  EXPECT_EQ(call("GET", "/config", "", {{"Origin", "http://evil.example"}}).headers.count("access-control-allow-origin"), 0u);
}

TEST_F(Protocol, BadInputGetsAClearJsonErrorAndNothingBreaks) {
  auto token = login("u1000");
  struct Case {
    const char* method;
    std::string target, body;
    int status;
    const char* code;
  } cases[] = {
      {"GET", "/nowhere", "", 404, "NOT_FOUND"},
      {"PUT", "/me", "", 405, "METHOD_NOT_ALLOWED"},
      {"POST", "/queue/join", "{not json", 400, "BAD_JSON"},
      {"POST", "/queue/join", "[1,2]", 400, "BAD_REQUEST"},
      {"POST", "/queue/join", R"({"regions":"na"})", 400, "BAD_REQUEST"},
      {"POST", "/party/invite", R"({"userId":42})", 400, "BAD_REQUEST"},
      {"PATCH", "/me/in-game-name", R"({"name":"x"})", 400, "BAD_REQUEST"},
      {"GET", "/ladder?limit=abc", "", 400, "BAD_REQUEST"},
      {"GET", "/match/does-not-exist", "", 404, "NOT_FOUND"},
      {"GET", "/mod/users?q=a", "", 403, "FORBIDDEN"},
      {"POST", "/queue/join", std::string(70 * 1024, ' '), 413, "BODY_TOO_LARGE"},
  };
  for (auto& c : cases) {
    auto r = call(c.method, c.target, c.body, {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
    auto j = r.j();
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_EQ(j["error"], c.code) << c.method << " " << c.target;
    EXPECT_TRUE(j["message"].is_string() && !j["message"].get<std::string>().empty());
  }
  EXPECT_EQ(call("GET", "/me").status, 401);
  EXPECT_EQ(call("GET", "/me", "", {{"Authorization", "Bearer " + std::string(64, 'a')}}).status, 401);

  // Garbage on the wire and connections dropped mid-request leave the service serving.
  for (std::string junk : {std::string("\x01\x02 nonsense\r\n\r\n"), std::string("GET /me HTTP/1.1\r\nContent-Length: 99999\r\n\r\nabc"),
                           std::string("POST /queue/join HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{\"re")}) {
    asio::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), svc.port()));
    asio::write(s, asio::buffer(junk));
    s.close();
  }
  Socket half(svc.port(), "?token=" + token + "&v=0.1.14");
  beast::get_lowest_layer(half.ws).close();
  auto cfg = call("GET", "/config");
  EXPECT_EQ(cfg.status, 200);
  EXPECT_EQ(cfg.j()["regions"].size(), 4u);
}

TEST_F(Protocol, SurvivesABoundedFuzzRunOverTheRequestParser) {
  // Mutations of valid requests: flipped bytes, cut-offs, doubled headers. Fixed seed, fixed count.
  const std::string base[] = {
      "POST /queue/join HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 18\r\n\r\n{\"regions\":[\"na\"]}",
      "GET /ladder?limit=50&offset=0 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer abc\r\n\r\n",
      "PATCH /mod/teams/t1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":\r\n0\r\n\r\n"};
  std::mt19937 rng(1234);
  for (int i = 0; i < 300; ++i) {
    std::string req = base[i % 3];
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      auto pos = rng() % req.size();
      switch (rng() % 3) {
        case 0: req[pos] = static_cast<char>(rng() % 256); break;
        case 1: req.resize(pos + 1); break;
        default: req.insert(pos, req.substr(pos, rng() % 40)); break;
      }
    }
    asio::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), svc.port()));
    boost::system::error_code ec;
    asio::write(s, asio::buffer(req), ec);
    s.shutdown(tcp::socket::shutdown_send, ec);
    char sink[4096];
    s.read_some(asio::buffer(sink), ec);  // whatever answer comes, or none
  }
  auto cfg = call("GET", "/config");
  EXPECT_EQ(cfg.status, 200);
  EXPECT_EQ(cfg.j()["teamSize"], 5);
}

TEST_F(Protocol, SocketsCloseWith4401ForBadOrRevokedSessions) {
  Socket bad(svc.port(), "?token=nope&v=0.1.14");
  EXPECT_EQ(bad.closeCode(), 4401);
  Socket none(svc.port(), "?v=0.1.14");
  EXPECT_EQ(none.closeCode(), 4401);

  auto token = login("u1001");
  auto gm = login("u1004");
  Socket live(svc.port(), "?token=" + token + "&v=0.1.14");
  live.next("queue.counts");
  auto r = authed("POST", "/mod/users/u1001/suspend", gm, {{"hours", 24}, {"reason", "Testing revocation"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.j()["banReason"], "Testing revocation");
  EXPECT_EQ(live.closeCode(), 4401);
  auto me = authed("GET", "/me", token);
  EXPECT_EQ(me.status, 401);
  auto bans = authed("GET", "/bans?limit=100", gm).j()["bans"];
  EXPECT_EQ(bans[0]["reason"], "Testing revocation");
}

TEST_F(Protocol, PushedTestEventsAndChatReachTheSocket) {
  auto token = login("u1002");
  Socket sock(svc.port(), "?token=" + token + "&v=0.1.14");
  sock.next("queue.counts");
  ASSERT_EQ(call("POST", "/test/push", json{{"userId", "u1002"}, {"event", {{"type", "notification"}, {"text", "hello"}}}}.dump()).status, 200);
  EXPECT_EQ(sock.next("notification")["text"], "hello");
  // Chat into a channel the user is not in is refused on the socket, not by dropping it.
  sock.ws.write(asio::buffer(json{{"type", "chat.send"}, {"channel", "party:nope"}, {"text", "hi"}}.dump()));
  sock.ws.write(asio::buffer(std::string("{broken")));
  sock.ws.write(asio::buffer(json{{"type", "heartbeat"}}.dump()));
  EXPECT_EQ(sock.next("chat.error")["error"], "NOT_IN_CHANNEL");
}

}  // namespace
}  // namespace mv
