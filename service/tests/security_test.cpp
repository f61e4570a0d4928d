// The service as an attacker on the same machine meets it: other pages in the browser, other
// programs on loopback, a client that never reads.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <mutex>

#include "protocol_fixture.hpp"

namespace mv::loopback {
namespace {

// Tests that need other limits fill a ServiceSetup and call restart before they sign in or
// connect, so nothing under test was made under the old settings.
class Security : public Protocol {};

TEST_F(Security, ASocketThatNeverReadsIsCutOffAndTheServiceCarriesOn) {
  auto token = login("u1002");
  // The socket is opened first so that the pushes below queue up for it while nobody reads.
  Socket stuck(port(), "?token=" + token + "&v=0.1.14");  // never read until the end
  // Far more than the kernel buffers hold, in frames small enough to pile up in numbers.
  json push = {{"userId", "u1002"}, {"event", {{"type", "notification"}, {"text", std::string(8000, 'x')}}}};
  // 3000 pushes of 8000 characters come to about 24 MB. Each must still answer 200: a stuck reader
  // may not delay or fail the caller that pushes.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(call("POST", "/test/push", push.dump()).status, 200);
  EXPECT_EQ(call("GET", "/config").status, 200);
  // The same token opens a second socket, which shows that only the stuck connection was ended and
  // not the player's session.
  Socket fresh(port(), "?token=" + token + "&v=0.1.14");
  fresh.next("queue.counts");
  int got = 0;
  try {
    // The loop ends only by an exception. The end of the connection is a beast::system_error and
    // is caught; a frame cut short would make json::parse throw another type, which escapes the
    // catch and fails the test.
    for (;;) {
      auto ev = json::parse(stuck.frame());  // whole frames only, never stray bytes
      if (ev["type"] == "notification") {
        EXPECT_EQ(ev["text"].get<std::string>().size(), 8000u);
        ++got;
      }
    }
  } catch (const beast::system_error&) {
  }
  // Frames buffered before the cut-off may still arrive, so the exact number is left open. Only
  // receiving all 3000 would mean that nothing was dropped.
  EXPECT_LT(got, 3000) << "the reader was never cut off";
}

TEST_F(Security, ChatFloodsAreRefusedPerSocket) {
  auto token = login("u1000");
  auto team = authed("POST", "/teams", token, {{"tag", "SOLO"}, {"name", "Solo Act"}, {"region", "na"}});
  ASSERT_EQ(team.status, 200) << team.body;
  std::string channel = "team:" + team.j()["id"].get<std::string>();
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  sock.next("queue.counts");
  const int sent = 60;
  // All 60 lines are written before the first answer is read, so they reach the service as one
  // burst and leave little time for the limit to refill.
  for (int i = 0; i < sent; ++i) sock.ws.write(asio::buffer(json{{"type", "chat.send"}, {"channel", channel}, {"text", "spam"}}.dump()));
  // Each line gets exactly one answer on this socket: its echo in the team of one, or a refusal.
  int delivered = 0, refused = 0;
  // Other events on the socket are skipped. The loop relies on one answer per line; a line without
  // an answer would leave it waiting in frame().
  while (delivered + refused < sent) {
    auto ev = json::parse(sock.frame());
    if (ev["type"] == "chat.message") ++delivered;
    if (ev["type"] == "chat.error") {
      EXPECT_EQ(ev["error"], "RATE_LIMITED");
      ++refused;
    }
  }
  // The split depends on how fast the lines arrive, so the test asks only for at least one line of
  // each kind.
  EXPECT_GE(delivered, 1);
  EXPECT_GT(refused, 0);
  // A refused line that was stored anyway could push the history past the number delivered.
  EXPECT_LE(authed("GET", "/chat/" + channel, token).j()["messages"].size(), static_cast<std::size_t>(delivered));
}

TEST_F(Security, WebSignInGoesBackOnlyToTheClientsOriginsAndNeverSplitsAHeader) {
  const std::string home = "http://127.0.0.1:5173/";
  // The first three rows are the client's origin with a path and query, bare, and with a fragment,
  // and come back decoded. The rest must fall back to home. Ports 51730 and "5173.evil.example"
  // both begin with the text of the allowed origin, so a plain prefix comparison would let them
  // through.
  struct Case {
    std::string returnParam, expected;
  } cases[] = {
      {"http%3A%2F%2F127.0.0.1%3A5173%2Fplay%3Fx%3D1", "http://127.0.0.1:5173/play?x=1"},
      {"http%3A%2F%2F127.0.0.1%3A5173", "http://127.0.0.1:5173"},
      {"http%3A%2F%2F127.0.0.1%3A5173%2F%23%2Fteams", "http://127.0.0.1:5173/#/teams"},
      {"http%3A%2F%2F127.0.0.1%3A5173%2F%0D%0ASet-Cookie%3A%20evil%3D1", home},
      {"http%3A%2F%2F127.0.0.1%3A5173%2F%0ALocation%3A%20http%3A%2F%2Fevil.example%2F", home},
      {"http%3A%2F%2F127.0.0.1%3A5173%2F%09tab", home},
      {"http%3A%2F%2F127.0.0.1%3A5173.evil.example%2F", home},
      {"http%3A%2F%2F127.0.0.1%3A51730%2F", home},
      {"http%3A%2F%2Fevil%40127.0.0.1%3A5173%2F", home},
      {"http%3A%2F%2F127.0.0.1%3A5173%5C%40evil.example%2F", home},
      {"https%3A%2F%2Fevil.example%2F", home},
      {"marvolt%3A%2F%2Fapp%2F", home},
  };
  // A refused return address does not refuse the sign-in: every row still gets its 302 and a
  // session cookie, and only the destination changes.
  for (auto& c : cases) {
    auto r = webSignIn("userId=u1001", "?return=" + c.returnParam);
    EXPECT_EQ(r.status, 302) << c.returnParam;
    EXPECT_EQ(r.headers["location"], c.expected) << c.returnParam;
    // rfind with position 0 matches only at the start, so this is a prefix test on the cookie's
    // name.
    EXPECT_EQ(r.headers["set-cookie"].rfind("mv_session=", 0), 0u) << c.returnParam;
    // Every header is searched, since a line break that got through could put the text into a
    // header of its own instead of Location. Rows without "evil", such as the tab and port 51730,
    // rest on the Location check above.
    for (auto& [k, v] : r.headers) EXPECT_EQ(v.find("evil"), std::string::npos) << c.returnParam << ": " << k << ": " << v;
  }
}

TEST_F(Security, CookieSessionsChangeThingsOnlyFromTheClientsPagesAndAsJson) {
  auto cookie = cookieOf(webSignIn("userId=u1001"));
  // The same body is accepted further down, so the refusals in the table come from the headers and
  // not from the content.
  const std::string body = json{{"regions", {"na"}}}.dump();
  // The first row has both a foreign origin and a wrong content type and expects 403, which fixes
  // the order: origin first, media type second. The 415 rows therefore need the client's own
  // origin.
  struct Case {
    std::map<std::string, std::string> headers;
    int status;
    const char* code;
  } cases[] = {
      {{{"Origin", "http://evil.example"}, {"Content-Type", "text/plain"}}, 403, "BAD_ORIGIN"},
      {{{"Origin", "http://127.0.0.1:8080"}, {"Content-Type", "application/json"}}, 403, "BAD_ORIGIN"},  // another port, same site
      {{{"Content-Type", "application/json"}}, 403, "BAD_ORIGIN"},
      {{{"Origin", "null"}, {"Content-Type", "application/json"}}, 403, "BAD_ORIGIN"},
      {{{"Origin", kClientOrigin}, {"Content-Type", "text/plain"}}, 415, "UNSUPPORTED_MEDIA_TYPE"},
      {{{"Origin", kClientOrigin}, {"Content-Type", "application/x-www-form-urlencoded"}}, 415, "UNSUPPORTED_MEDIA_TYPE"},
  };
  for (auto& c : cases) {
    auto headers = c.headers;
    headers["Cookie"] = cookie;
    auto r = call("POST", "/queue/join", body, headers);
    // Indexing adds an empty entry when a row has no Origin. It must stay after the call, or that
    // row would send an empty header instead of none.
    EXPECT_EQ(r.status, c.status) << headers["Origin"] << " " << headers["Content-Type"];
    EXPECT_EQ(r.j()["error"], c.code);
  }
  // This has to run before the accepted join below, which does put the player in the queue.
  EXPECT_TRUE(cookied("GET", "/me", cookie).j()["queued"].is_null()) << "a refused call changed something";
  // A charset parameter after the media type must not turn JSON into an unsupported type.
  EXPECT_EQ(call("POST", "/queue/join", body, {{"Cookie", cookie}, {"Origin", kClientOrigin}, {"Content-Type", "application/json; charset=utf-8"}}).status, 200);
  EXPECT_EQ(cookied("POST", "/queue/leave", cookie).status, 200);  // no body, from the client's page
  // Reads and bearer sessions are not what a foreign page can abuse; they stay as they were.
  EXPECT_EQ(call("GET", "/me", "", {{"Cookie", cookie}}).status, 200);
  // A bearer token is sent without any Origin and still works; the origin rule applies to cookie
  // sessions.
  auto token = login("u1002");
  EXPECT_EQ(call("POST", "/queue/join", body, {{"Authorization", "Bearer " + token}}).status, 200);
}

TEST_F(Security, ConnectionsBeyondTheCapAreClosedAtOnce) {
  ServiceSetup setup;
  setup.server.maxConnections = 3;
  restart(setup);
  asio::io_context ioc;
  // Connecting can succeed even beyond the cap, because the kernel completes the handshake before
  // the service accepts. Only a request through ask shows whether the connection is served.
  auto open = [&] {
    auto s = std::make_unique<beast::tcp_stream>(ioc);
    s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
    return s;
  };
  // The result of the write is not examined: the read reuses ec, and a connection that was hung up
  // fails there. Version 11 is HTTP/1.1, whose connections persist, so an answered stream goes on
  // holding its place.
  auto ask = [&](beast::tcp_stream& s) {  // a keep-alive call; false when the service hung up instead
    http::request<http::empty_body> req(http::verb::get, "/config", 11);
    req.set(http::field::host, "127.0.0.1");
    beast::error_code ec;
    http::write(s, req, ec);
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    s.expires_after(std::chrono::seconds(20));
    http::read(s, buf, res, ec);
    return !ec && res.result_int() == 200;
  };
  // Ownership matters here: a stream occupies its place for as long as it stays in this vector,
  // and destroying it closes the connection.
  std::vector<std::unique_ptr<beast::tcp_stream>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(open());
    // Waiting for an answer proves that the service has accepted and counted this connection
    // before the next one is opened.
    ASSERT_TRUE(ask(*held.back()));
  }
  auto extra = open();
  EXPECT_FALSE(ask(*extra)) << "a connection beyond the cap was served";
  held.pop_back();
  bool served = false;  // the freed place is taken up as soon as the service sees the close
  // Up to 100 tries with 50 ms between them give the service about five seconds to notice the
  // close. Each try's stream is destroyed at the end of its pass, so a failed one does not keep a
  // place.
  for (int i = 0; i < 100 && !served; ++i) {
    auto again = open();
    served = ask(*again);
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
}

TEST_F(Security, RunningOutOfDescriptorsDoesNotSpinTheAcceptLoop) {
  asio::io_context ioc;  // made while descriptors are plenty
  // Constructing the socket takes no descriptor; connect opens it later, and that is when it uses
  // the one set free.
  tcp::socket waiting(ioc);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  int openNow = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++openNow;
  rlimit low = old;
  // The service runs in this process, so the limit binds both sides. Only the soft limit is
  // lowered, which lets it be raised again afterwards. With 20 descriptors counted it becomes 52.
  low.rlim_cur = static_cast<rlim_t>(openNow + 32);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Use up every descriptor but one; the test's connection takes that one, the service's accept finds none.
  std::vector<int> filler;
  // Opening until the call fails leaves no free number below the limit, whatever the count above
  // missed.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
  ASSERT_FALSE(filler.empty());
  close(filler.back());
  filler.pop_back();
  auto before = svc->acceptErrors();
  // The kernel completes this connection from the listen backlog, so connect returns although the
  // service cannot accept it yet.
  waiting.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Within the 500 ms at least one accept must fail, or the shortage never happened. Fewer than 50
  // failures means more than 10 ms between tries on average, which a loop retrying without a pause
  // would far exceed.
  auto failed = svc->acceptErrors() - before;
  // The descriptors and the limit are restored before the checks, because the service needs a
  // descriptor to accept the waiting connection.
  for (int fd : filler) close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_GT(failed, 0u) << "the service never ran out";
  EXPECT_LT(failed, 50u) << "the accept loop spun";
  // Once descriptors are back, the waiting connection is served.
  http::request<http::empty_body> req(http::verb::get, "/config", 11);
  req.set(http::field::host, "127.0.0.1");
  http::write(waiting, req);
  beast::flat_buffer buf;
  http::response<http::string_body> res;
  http::read(waiting, buf, res);
  EXPECT_EQ(res.result_int(), 200);
}

TEST_F(Security, SigningOutEndsTheSessionOnTheService) {
  auto cookie = cookieOf(webSignIn("userId=u1001"));
  Socket sock(port(), "?v=0.1.14", {{"Cookie", cookie}, {"Origin", kClientOrigin}});
  // Waiting for the first event makes sure the socket is established before the sign-out that has
  // to close it.
  sock.next("queue.counts");
  auto other = login("u1001");  // the same player signed in elsewhere keeps that session
  auto out = cookied("POST", "/auth/logout", cookie);
  ASSERT_EQ(out.status, 200);
  // Max-Age=0 makes the browser drop its cookie; the 401 below shows that the session has ended on
  // the service as well.
  EXPECT_NE(out.headers["set-cookie"].find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(cookied("GET", "/me", cookie).status, 401) << "the old cookie still works";
  EXPECT_EQ(sock.closeCode(), 4401);
  EXPECT_EQ(authed("GET", "/me", other).status, 200);
}

TEST_F(Security, SessionsRunOut) {
  ServiceSetup setup;
  setup.world.sessionSeconds = 120;
  restart(setup);
  auto token = login("u1001");
  auto web = webSignIn("userId=u1002");
  EXPECT_NE(web.headers["set-cookie"].find("Max-Age=120"), std::string::npos);
  // At 60 of 120 seconds the session is valid, and at 121 it is over. The successful call at 60
  // must not extend it: a lifetime counted from last use would run until 180.
  advance(60);
  EXPECT_EQ(authed("GET", "/me", token).status, 200);
  advance(61);
  EXPECT_EQ(authed("GET", "/me", token).status, 401);
  EXPECT_EQ(cookied("GET", "/me", cookieOf(web)).status, 401);
  // The handshake goes through and the refusal arrives as a close code, the same 4401 that a
  // sign-out gives.
  Socket late(port(), "?token=" + token + "&v=0.1.14");
  EXPECT_EQ(late.closeCode(), 4401);
}

TEST_F(Security, TheSignInPageChecksItsHandOffBeforeMakingAnAccount) {
  const std::map<std::string, std::string> form = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // Neither id was ever handed out. The desktop form answers 410 directly, while the browser form
  // redirects with an error in the address.
  auto desktop = call("POST", "/auth/page", "page=0123456789abcdef&newName=zz.nobody.one", form);
  EXPECT_EQ(desktop.status, 410);
  auto web = call("POST", "/auth/page", "web=0123456789abcdef&newName=zz.nobody.two", form);
  EXPECT_EQ(web.status, 302);
  EXPECT_NE(web.headers["location"].find("error="), std::string::npos);
  // Both names share the prefix "zz.nobody", so one search shows that neither request made an
  // account.
  EXPECT_EQ(authed("GET", "/mod/users?q=zz.nobody", login("u1004")).j()["users"].size(), 0u);
  // A page elsewhere cannot post the form to sign a browser in.
  auto page = call("GET", "/auth/discord/start");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page.body, m, std::regex("name='web' value='([0-9a-f]+)'")));
  // The id is a real one taken from the page and the user exists, so only the foreign Origin can
  // be the cause of the 403.
  auto foreign = call("POST", "/auth/page", "web=" + m[1].str() + "&userId=u1001",
                      {{"Content-Type", "application/x-www-form-urlencoded"}, {"Origin", "http://evil.example"}});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(foreign.headers.count("set-cookie"), 0u);
}

TEST_F(Security, TheSignInPageHasAnIdOfItsOwnAndTheLogShowsNoSecret) {
  auto lines = std::make_shared<std::vector<std::string>>();
  auto guard = std::make_shared<std::mutex>();
  ServiceSetup setup;
  setup.server.log = true;
  // The sink holds shared pointers by value, so the list and its mutex live as long as the service
  // keeps the callback. The mutex is there because lines may be written from the service's
  // threads.
  setup.server.logSink = [lines, guard](const std::string& line) {
    std::lock_guard<std::mutex> lock(*guard);
    lines->push_back(line);
  };
  restart(setup);
  auto start = call("POST", "/auth/desktop/start").j();
  std::string handoff = start["handoffId"], url = start["url"];
  EXPECT_EQ(url.find(handoff), std::string::npos) << "the browser's address holds the poll secret";
  // Cutting the address at "/auth/" drops scheme and host, which leaves the path that call
  // expects.
  auto page = call("GET", url.substr(url.find("/auth/")));
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find(handoff), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page.body, m, std::regex("name='page' value='([0-9a-f]+)'")));
  std::string pageId = m[1];
  // Two ids are in play: the page's id can only complete the sign-in, and the hand-off id can only
  // collect the token by polling.
  EXPECT_EQ(call("GET", "/auth/desktop/poll/" + pageId).status, 410) << "the page's id polls";
  EXPECT_EQ(call("GET", "/auth/desktop/poll/" + handoff).j()["status"], "pending");
  ASSERT_EQ(call("POST", "/auth/page", "page=" + pageId + "&userId=u1001", {{"Content-Type", "application/x-www-form-urlencoded"}}).status, 200);
  auto ready = call("GET", "/auth/desktop/poll/" + handoff).j();
  ASSERT_EQ(ready["status"], "ready");
  std::string token = ready["token"];
  ASSERT_EQ(authed("GET", "/me", token).status, 200);
  // Replacing the service ends its use of the sink, so the lines can be read below without taking
  // the mutex.
  restart();  // the service has stopped writing
  // Without a minimum number of lines, an empty log would pass the search for secrets.
  ASSERT_GE(lines->size(), 5u);
  for (auto& line : *lines)
    for (auto& secret : {handoff, pageId, token}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(Security, TestControlsAnswerOnlyLoopbackNamesNoOtherSiteAndJson) {
  const std::string body = json{{"userId", "u1001"}}.dump();
  struct Row {
    std::map<std::string, std::string> headers;
    int status;
  } rows[] = {
      {{}, 200},
      {{{"Host", "127.0.0.1:8787"}}, 200},
      {{{"Host", "localhost:5173"}}, 200},
      {{{"Host", "[::1]:8787"}}, 200},
      {{{"Origin", kClientOrigin}}, 200},
      {{{"Host", "rebound.example:8787"}}, 403},  // a page whose name was rebound to loopback
      {{{"Host", "127.0.0.1.rebound.example"}}, 403},
      {{{"Host", "127.0.0.1:x"}}, 403},
      {{{"Host", ""}}, 403},
      {{{"Origin", "https://elsewhere.example"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Content-Type", "text/plain"}}, 415},  // what a page may send another site unasked
      {{{"Content-Type", "application/x-www-form-urlencoded"}}, 415},
  };
  for (auto& row : rows) {
    auto r = call("POST", "/test/login", body, row.headers);
    EXPECT_EQ(r.status, row.status) << r.body;
    EXPECT_EQ(r.j().contains("token"), row.status == 200) << r.body;
  }
  // The host rule covers reads too, not only calls that change something.
  EXPECT_EQ(call("GET", "/test/state", "", {{"Host", "rebound.example"}}).status, 403);
  EXPECT_EQ(call("GET", "/test/state").status, 200);
}

TEST_F(Security, OneAddressCannotLockSignInForEverybody) {
  for (const std::string route : {"POST /auth/desktop/start", "GET /auth/discord/start"}) {
    const std::string method = route.substr(0, route.find(' ')), path = route.substr(route.find(' ') + 1);
    int accepted = 0;
    Resp last;
    // The condition makes the call and keeps its response, so after the loop last holds the first
    // refusal. The bound of 40 stops a service that never refuses.
    for (int i = 0; i < 40 && (last = call(method, path, "", {}, "127.0.0.9")).status == 200; ++i) ++accepted;
    // Both routes are tried from the same address and each must reach the full number, so they are
    // counted separately.
    EXPECT_EQ(accepted, int(kSignInsPerAddress)) << route;
    EXPECT_EQ(last.status, 429) << route;
    EXPECT_EQ(last.j()["error"], "TOO_MANY_SIGN_INS") << route;
    // Everybody else still signs in.
    EXPECT_EQ(call(method, path, "", {}, "127.0.0.10").status, 200) << route;
    EXPECT_EQ(call(method, path).status, 200) << route;
  }
  // Unused ones run out, and the address may start again.
  advance(301);
  EXPECT_EQ(call("POST", "/auth/desktop/start", "", {}, "127.0.0.9").status, 200);
  EXPECT_EQ(call("GET", "/auth/discord/start", "", {}, "127.0.0.9").status, 200);
}

TEST_F(Security, AnAccountHasFewSocketsAndTheOldestGoes) {
  ServiceSetup setup;
  setup.server.socketsPerAccount = 3;
  restart(setup);
  auto token = login("u1001");
  std::vector<std::unique_ptr<Socket>> socks;
  // Four sockets meet a limit of three. Waiting for the first event of each fixes their order, so
  // index 0 is certainly the oldest.
  for (int i = 0; i < 4; ++i) {
    socks.push_back(std::make_unique<Socket>(port(), "?token=" + token + "&v=0.1.14"));
    socks.back()->next("queue.counts");
  }
  EXPECT_EQ(socks[0]->closeCode(), 1008);
  // The newer ones still carry events.
  json push = {{"userId", "u1001"}, {"event", {{"type", "notification"}, {"text", "still here"}}}};
  ASSERT_EQ(call("POST", "/test/push", push.dump()).status, 200);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(socks[i]->next("notification")["text"], "still here");
}

TEST_F(Security, ASocketThatAnswersNoPingIsClosed) {
  ServiceSetup setup;
  // A short idle time brings the ping and the close within moments instead of the usual wait.
  setup.server.socketIdle = std::chrono::milliseconds(200);
  restart(setup);
  Socket silent(port(), "?token=" + login("u1001") + "&v=0.1.14");
  silent.next("queue.counts");
  // Read below the WebSocket layer: the pings arrive as bytes and none is answered. The service
  // ends the connection; the guard only stops a service that never does.
  auto& tcp = beast::get_lowest_layer(silent.ws);
  // The deadline is set once and not renewed by later reads, so it bounds the whole wait. A
  // tcp_stream applies it to asynchronous operations, hence the callback below.
  tcp.expires_after(std::chrono::seconds(20));
  beast::error_code ended;
  char bytes[256];
  std::size_t pingBytes = 0;
  // An io_context that has run out of work stays stopped, and run would return at once without
  // this.
  silent.ioc.restart();
  // The callback starts the next read by referring to itself, so onRead, bytes and the counters
  // must outlive run. It stops re-arming on the first error, which leaves run without work and
  // lets it return.
  std::function<void(beast::error_code, std::size_t)> onRead = [&](beast::error_code ec, std::size_t n) {
    if (ec) {
      ended = ec;
      return;
    }
    pingBytes += n;
    tcp.async_read_some(asio::buffer(bytes), onRead);
  };
  tcp.async_read_some(asio::buffer(bytes), onRead);
  silent.ioc.run();
  // A timeout would be the guard's own doing; any other error means that the connection was ended
  // from the far side.
  EXPECT_NE(ended, beast::error::timeout) << "the service kept the socket open";
  EXPECT_GT(pingBytes, 0u) << "the service closed the socket without a ping";
}

TEST_F(Security, ChatIsRateLimitedPerAccountNotPerSocket) {
  ServiceSetup setup;
  // One line per 1000 seconds is no refill within the test, so the number that passes can be
  // compared exactly.
  setup.server.chatPerSecond = 0.001;  // only the burst, whatever the machine's speed
  restart(setup);
  auto token = login("u1001");
  const int sockets = 3, lines = 15;
  std::vector<std::unique_ptr<Socket>> socks;
  for (int i = 0; i < sockets; ++i) {
    socks.push_back(std::make_unique<Socket>(port(), "?token=" + token + "&v=0.1.14"));
    socks.back()->next("queue.counts");
  }
  // A channel the account is not in: each line gets one answer, to its own socket only.
  int passed = 0;
  for (auto& s : socks) {
    for (int i = 0; i < lines; ++i)
      s->ws.write(asio::buffer(json{{"type", "chat.send"}, {"channel", "team:nowhere"}, {"text", "spam"}}.dump()));
    for (int i = 0; i < lines; ++i) {
      auto ev = s->next("chat.error");
      // A line that gets past the limiter is refused for its channel instead, so any error other
      // than RATE_LIMITED counts as passed.
      passed += ev["error"] != "RATE_LIMITED";
    }
  }
  // All 45 lines draw on one burst. Separate limits per socket would let the later sockets pass
  // lines again and raise the sum.
  EXPECT_EQ(passed, int(setup.server.chatBurst));
}

TEST_F(Security, TheStateFileIsNeverWrittenThroughALinkAndOnlyTheOwnersIsRead) {
  namespace fs = std::filesystem;
  auto dir = fs::temp_directory_path() / ("mv-state-" + randomHex(6));
  fs::create_directories(dir);
  ServiceSetup setup;
  setup.world.sessionFile = (dir / "sessions.json").string();
  // Another user's trap: every name the file aside could have takes the session table elsewhere.
  const auto elsewhere = dir / "elsewhere";
  // The link points to a path that does not exist yet, so any write that followed it would create
  // that file and show up in the check below.
  fs::create_symlink(elsewhere, setup.world.sessionFile + ".tmp");
  restart(setup);
  login("u1001");
  EXPECT_FALSE(fs::exists(elsewhere));
  // symlink_status looks at the entry itself; status would follow a link and report its target as
  // a regular file.
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(setup.world.sessionFile)));
  // Only the session file and the planted link may remain, so a temporary file under any other
  // name counts as a failure.
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().string() != setup.world.sessionFile && e.path().string() != setup.world.sessionFile + ".tmp")
      ADD_FAILURE() << "left behind: " << e.path();
  auto perms = fs::status(setup.world.sessionFile).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  // A file others may write, or a link, is refused at start with a clear message.
  svc.reset();
  // The rows build on each other and must keep their order. The second replaces the whole mode,
  // which clears the bit the first added and leaves only group write. The third restores
  // owner-only access before moving the file, so the link alone is the reason for refusal.
  struct Row {
    std::function<void()> make;
    std::string says;
  } rows[] = {
      {[&] { fs::permissions(setup.world.sessionFile, fs::perms::others_write, fs::perm_options::add); }, "others may write"},
      {[&] {
         fs::permissions(setup.world.sessionFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
       }, "others may write"},
      {[&] {
         fs::permissions(setup.world.sessionFile, fs::perms::owner_read | fs::perms::owner_write);
         fs::rename(setup.world.sessionFile, dir / "real.json");
         fs::create_symlink(dir / "real.json", setup.world.sessionFile);
       }, "symbolic link"},
  };
  for (auto& row : rows) {
    row.make();
    // A refused start is expected to throw from restart. The message has to name both the reason
    // and the file's path, so that whoever runs the service knows what to correct.
    try {
      restart(setup);
      ADD_FAILURE() << "started with an unsafe state file (" << row.says << ")";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(setup.world.sessionFile), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mv::loopback
