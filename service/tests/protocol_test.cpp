// The screens' protocol: the flows the client's screens are built and tested against.
#include "protocol_fixture.hpp"

namespace mv::loopback {
namespace {

// Plays one match from sign-in to the settled result. The account has both an HTTP token and an
// open socket: calls go out over HTTP, and the events they cause are read from the socket in the
// order they arrived.
TEST_F(Protocol, FullMatchFromQueueToResolution) {
  const std::string me = "u1000";
  auto token = login(me);
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  // The counts arrive without being asked for once the socket is accepted, so waiting for them
  // also shows that the token was taken.
  auto counts = sock.next("queue.counts");
  EXPECT_TRUE(counts.contains("online") && counts.contains("inQueue") && counts.contains("inMatch"));

  auto id = playToLive(sock, me, token);
  auto m = authed("GET", "/match/" + id, token).j();
  // Each loop keeps the earlier value for players who are not us. With us third in team1 the value
  // runs 0, 0, 1, 1, 1 and the team2 loop leaves it at 1. A result of 0 means we are on neither
  // roster.
  int side = 0;
  for (auto& p : m["team1"]) side = p["id"] == me ? 1 : side;
  for (auto& p : m["team2"]) side = p["id"] == me ? 2 : side;
  ASSERT_NE(side, 0);
  EXPECT_TRUE(m.contains("mapId"));
  EXPECT_TRUE(m.contains("lobbyCode"));
  std::string winner = side == 1 ? "TEAM1" : "TEAM2";
  ASSERT_EQ(authed("POST", "/match/" + id + "/report", token, {{"winner", winner}}).status, 200);
  EXPECT_EQ(authed("GET", "/match/" + id, token).j()["myReport"], winner);
  // Nothing moves until the manual clock does. These ten seconds give the other side's simulated
  // captain time to report, and the fixture sets botDisputeRate to 0 so that the two reports
  // should agree.
  advance(10);
  auto resolved = sock.next("match.resolved");
  EXPECT_EQ(resolved["matchId"], id);
  EXPECT_EQ(resolved["result"], winner);
  EXPECT_TRUE(resolved.contains("tierBefore") && resolved.contains("tierAfter"));
  // The settled match must use up one placement. The same number is read from /me at the end, so
  // the event and the stored profile are held to one value.
  EXPECT_EQ(resolved["placementsRemaining"], 4);
  // The saw method searches what earlier next calls have already read. It has to come after the
  // wait for match.resolved, which collects these events on its way.
  for (auto type : {"match.accept.progress", "match.veto", "match.lobby", "match.state"}) EXPECT_TRUE(sock.saw(type)) << type;

  auto hist = authed("GET", "/me/history?limit=25", token).j();
  ASSERT_TRUE(hist.is_array() && !hist.empty());
  // The newest match comes first in the history, so the one just played is expected at index 0.
  EXPECT_EQ(hist[0]["matchId"], id);
  EXPECT_EQ(hist[0]["result"], winner);
  EXPECT_EQ(authed("GET", "/me", token).j()["placementsRemaining"], 4);
}

// The two captains report different winners, which parks the match as DISPUTED until a Game Master
// decides. The player's socket then has to hear the ruling like any other result.
TEST_F(Protocol, DisputeIsSettledByAGameMaster) {
  const std::string me = "u1000";
  auto token = login(me);
  auto gm = login("u1004");
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  // The callback runs after match.found and before our accept call, so the opposing captain's
  // behaviour is set well before anyone can report.
  auto id = playToLive(sock, me, token, [&](const json& match) {
    // Make the other side's simulated captain contradict whatever we report.
    bool mine1 = false;
    // The flag starts false and stays true once our id is found in team1. If we are there, the
    // opponent is captain2, otherwise captain1.
    for (auto& p : match["team1"]) mine1 = mine1 || p["id"] == me;
    std::string theirCaptain = mine1 ? match["captain2"] : match["captain1"];
    // ASSERT_EQ returns from the enclosing function, so it needs one that returns void, as this
    // lambda does. A failure here leaves the lambda and not the test.
    ASSERT_EQ(call("POST", "/test/users/" + theirCaptain, json{{"botMode", "disagree"}}.dump()).status, 200);
  });
  auto m = authed("GET", "/match/" + id, token).j();
  bool mine1 = false;
  for (auto& p : m["team1"]) mine1 = mine1 || p["id"] == me;
  // We claim the win for our own side, so a captain set to disagree must name the other team.
  ASSERT_EQ(authed("POST", "/match/" + id + "/report", token, {{"winner", mine1 ? "TEAM1" : "TEAM2"}}).status, 200);
  advance(15);
  // Playing to LIVE watched the match over HTTP, so older match.state events may still be unread
  // on the socket. The loop passes over those; if DISPUTED never comes, next throws after 20 quiet
  // seconds.
  for (;;) {
    auto st = sock.next("match.state");
    if (st["state"] == "DISPUTED") break;
  }
  EXPECT_EQ(authed("GET", "/mod/disputes", token).status, 403);  // players cannot see the console
  auto disputes = authed("GET", "/mod/disputes", gm).j();
  auto it = std::find_if(disputes.begin(), disputes.end(), [&](auto& d) { return d["matchId"] == id; });
  // The iterator is dereferenced on the next line, so the test has to stop here if the match is
  // not in the list.
  ASSERT_NE(it, disputes.end());
  EXPECT_EQ((*it)["reports"].size(), 2u);
  // The ruling is TEAM2 whichever side we are on, so the result below has to come from the Game
  // Master and not from our own report.
  auto r = authed("POST", "/mod/disputes/" + id + "/resolve", gm, {{"winner", "TEAM2"}, {"note", "Replay reviewed"}});
  ASSERT_EQ(r.status, 200) << r.body;
  auto resolved = sock.next("match.resolved");
  EXPECT_EQ(resolved["result"], "TEAM2");
  auto audit = authed("GET", "/mod/audit?limit=200", gm).j()["entries"];
  // Entry 0 is the latest action, so the ruling just made must head the log.
  EXPECT_EQ(audit[0]["eventType"], "dispute.resolved");
}

// Covers two ways to sign in. A desktop client starts a handoff and polls until a browser page has
// finished it, while web mode gets a redirect that sets a cookie. A banned account must leave the
// web flow with an error and no session.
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
  std::smatch mm;
  // The page carries a hidden hex value that ties the form to this handoff. It has to be read from
  // the page and posted back, as a browser would do.
  ASSERT_TRUE(std::regex_search(page.body, mm, std::regex("name='page' value='([0-9a-f]+)'")));
  // The content type is given because the call helper labels a non-empty body as JSON otherwise.
  EXPECT_EQ(call("POST", "/auth/page", "page=" + mm[1].str() + "&userId=u1001", {{"Content-Type", "application/x-www-form-urlencoded"}}).status, 200);
  auto ready = call("GET", "/auth/desktop/poll/" + id).j();
  ASSERT_EQ(ready["status"], "ready");
  EXPECT_EQ(ready["token"].get<std::string>().size(), 64u);
  // The token is handed out once. The poll that answered "ready" used up the handoff, so the same
  // id now gets 410 Gone.
  EXPECT_EQ(call("GET", "/auth/desktop/poll/" + id).status, 410);
  EXPECT_EQ(authed("GET", "/me", ready["token"]).j()["discordName"], "steady.eu");

  // Choosing newName instead of userId makes a new account during sign-in. That is why inGameName
  // is still null below.
  auto back = webSignIn("newName=fresh.player");
  ASSERT_EQ(back.status, 302);
  EXPECT_EQ(back.headers["location"], "http://127.0.0.1:5173/");
  EXPECT_NE(back.headers["set-cookie"].find("HttpOnly"), std::string::npos);
  // The helper cookieOf cuts the header at the first semicolon: "mv_session=abc; HttpOnly" gives
  // "mv_session=abc", the part a browser sends back.
  auto me = call("GET", "/me", "", {{"Cookie", cookieOf(back)}, {"Origin", kClientOrigin}});
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.j()["discordName"], "fresh.player");
  EXPECT_TRUE(me.j()["inGameName"].is_null());
  // A browser lets a page read an answer to a request with cookies if this header is "true" and
  // the allowed origin is named exactly. A wildcard origin would be rejected.
  EXPECT_EQ(me.headers["access-control-allow-credentials"], "true");
  EXPECT_EQ(me.headers["access-control-allow-origin"], kClientOrigin);

  auto banned = webSignIn("userId=u1007");
  EXPECT_EQ(banned.status, 302);
  EXPECT_NE(banned.headers["location"].find("error=BANNED"), std::string::npos);
  // The redirect alone proves little, since a successful sign-in also answers 302. The missing
  // cookie shows that no session was given out.
  EXPECT_EQ(banned.headers.count("set-cookie"), 0u);
}

TEST_F(Protocol, WebModeSocketOpensWithTheSessionCookieFromTheClientsOrigin) {
  auto cookie = cookieOf(webSignIn("userId=u1001"));
  // An answer without a set-cookie header makes cookieOf return an empty string. Stopping here
  // keeps the socket checks from running without a session.
  ASSERT_FALSE(cookie.empty());
  // No token: the browser's cookie is the session, as on every HTTP call of web mode.
  Socket web(port(), "?v=0.1.14", {{"Cookie", cookie}, {"Origin", kClientOrigin}});
  // Waiting for the first event makes sure the service has taken the socket in before another
  // account asks who is online.
  web.next("queue.counts");
  auto other = login("u1000");
  auto online = authed("GET", "/players/online", other).j()["players"];
  EXPECT_TRUE(std::any_of(online.begin(), online.end(), [](auto& p) { return p["id"] == "u1001"; })) << "web user not counted online";
  // The event goes to a user id and not to a connection, so its arrival shows that the cookie was
  // matched to u1001.
  ASSERT_EQ(call("POST", "/test/push", json{{"userId", "u1001"}, {"event", {{"type", "notification"}, {"text", "to the browser"}}}}.dump()).status, 200);
  EXPECT_EQ(web.next("notification")["text"], "to the browser");

  // Any page can make the browser send the cookie, so only the client's origins count.
  for (std::map<std::string, std::string> headers : {std::map<std::string, std::string>{{"Cookie", cookie}, {"Origin", "http://127.0.0.1:9999"}},
                                                     std::map<std::string, std::string>{{"Cookie", cookie}},
                                                     std::map<std::string, std::string>{{"Cookie", "mv_session=forged"}, {"Origin", kClientOrigin}}}) {
    // The handshake itself succeeds in these cases, or the constructor would throw. The refusal
    // comes afterwards as a close code.
    Socket refused(port(), "?v=0.1.14", headers);
    // The loop variable is a copy that is not const, so indexing a missing Origin in the message
    // adds an empty string instead of failing.
    EXPECT_EQ(refused.closeCode(), 4401) << headers["Cookie"] << " from " << headers["Origin"];
  }
}

// Each restart destroys the whole service and builds a new one, so whatever survives must have
// come from the session file. The sequence checks a kept session, a signed-out one, a cookie
// session, and last a file that cannot be parsed.
TEST_F(Protocol, SessionsOutliveARestartOfTheService) {
  // The random suffix keeps test runs on the same machine from sharing a session file.
  auto dir = std::filesystem::temp_directory_path() / ("mv-sessions-" + randomHex(6));
  std::filesystem::create_directories(dir);
  ServiceSetup setup;
  setup.world.sessionFile = (dir / "sessions.json").string();
  // The setup is passed by value, so this copy keeps its sessionFile path for the later restarts.
  restart(setup);
  auto token = login("u1001");
  auto signedOut = login("u1002");
  auto cookie = cookieOf(webSignIn("newName=made.here"));
  // Signing out has to be stored too. If the file kept this session, the token would work again
  // after the restart.
  ASSERT_EQ(authed("POST", "/auth/logout", signedOut).status, 200);

  restart(setup);
  EXPECT_EQ(authed("GET", "/me", token).j()["discordName"], "steady.eu");
  // The account behind this cookie was created during the test, so the new service cannot know it
  // from the seed. Its session is of use only if the account came back with it.
  auto me = cookied("GET", "/me", cookie);
  ASSERT_EQ(me.status, 200) << "a session of an account made on the sign-in page";
  EXPECT_EQ(me.j()["discordName"], "made.here");
  EXPECT_EQ(authed("GET", "/me", signedOut).status, 401);
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  sock.next("queue.counts");

  // Only hashes are kept, readable by the owner alone.
  std::ifstream in(setup.world.sessionFile);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find(token), std::string::npos);
  // The name before the equals sign is dropped, since the secret is the value alone:
  // "mv_session=abc" is searched for as "abc".
  EXPECT_EQ(text.find(cookie.substr(cookie.find('=') + 1)), std::string::npos);
  auto perms = std::filesystem::status(setup.world.sessionFile).permissions();
  // The mask keeps the group and other bits. Mode 0600 leaves 0 and passes, while 0640 leaves 0040
  // and fails.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

  // A damaged file costs the sessions, not the start.
  std::ofstream(setup.world.sessionFile, std::ios::trunc) << "{\"sessions\": [{\"key\": 5}";
  // The temporary stream above is closed at the end of its statement, so the broken text is in the
  // file before the new service starts.
  restart(setup);
  EXPECT_EQ(authed("GET", "/me", token).status, 401);
  EXPECT_EQ(call("GET", "/config").status, 200);
  std::filesystem::remove_all(dir);
}

TEST_F(Protocol, OldClientsGet426WithTheMinimum) {
  // The fixture sets the minimum to 0.1.14, so this is one step below it. The call with exactly
  // 0.1.14 further down shows that the minimum itself is accepted.
  auto r = call("GET", "/config", "", {{"X-Client-Version", "0.1.13"}});
  EXPECT_EQ(r.status, 426);
  EXPECT_EQ(r.j()["error"], "CLIENT_TOO_OLD");
  EXPECT_EQ(r.j()["minimum"], "0.1.14");
  EXPECT_EQ(call("GET", "/config", "", {{"X-Client-Version", "0.1.14"}}).status, 200);
  // A browser sends this preflight by itself, without the client's version or token. It has to be
  // answered before either is demanded, or the real request would never leave the browser.
  auto pre = call("OPTIONS", "/me", "", {{"Origin", "marvolt://app"}, {"Access-Control-Request-Method", "GET"}});
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.headers["access-control-allow-origin"], "marvolt://app");
  // The client sends X-Client-Version with its calls. A browser blocks a cross-origin request
  // whose custom header is not named here.
  EXPECT_NE(pre.headers["access-control-allow-headers"].find("X-Client-Version"), std::string::npos);
  // An unknown origin is not refused with an error status. The missing header is what makes a
  // browser withhold the answer from the page.
  EXPECT_EQ(call("GET", "/config", "", {{"Origin", "http://evil.example"}}).headers.count("access-control-allow-origin"), 0u);
}

TEST_F(Protocol, BadInputGetsAClearJsonErrorAndNothingBreaks) {
  auto token = login("u1000");
  // One row per kind of bad request, with the status and the error code it must produce.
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
  // Every row is sent with a valid token, so no failure can be blamed on a missing sign-in. The
  // last row's 71,680 spaces are not JSON either, yet 413 is expected, so size has to be judged
  // before content.
  for (auto& c : cases) {
    auto r = call(c.method, c.target, c.body, {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
    auto j = r.j();
    // The j method does not throw on bad JSON but gives a discarded value. Indexing that by key
    // would throw, so the row has to stop here first.
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_EQ(j["error"], c.code) << c.method << " " << c.target;
    EXPECT_TRUE(j["message"].is_string() && !j["message"].get<std::string>().empty());
  }
  EXPECT_EQ(call("GET", "/me").status, 401);
  // The same length as a real token, so this one fails because it is unknown and not because of
  // its shape.
  EXPECT_EQ(call("GET", "/me", "", {{"Authorization", "Bearer " + std::string(64, 'a')}}).status, 401);

  // Garbage on the wire and connections dropped mid-request leave the service serving.
  for (std::string junk : {std::string("\x01\x02 nonsense\r\n\r\n"), std::string("GET /me HTTP/1.1\r\nContent-Length: 99999\r\n\r\nabc"),
                           std::string("POST /queue/join HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{\"re")}) {
    // A plain TCP socket is needed because the HTTP helper can send well-formed requests only.
    asio::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
    asio::write(s, asio::buffer(junk));
    s.close();
  }
  Socket half(port(), "?token=" + token + "&v=0.1.14");
  // Closes the TCP connection under an open WebSocket, so the service gets no closing handshake.
  beast::get_lowest_layer(half.ws).close();
  // A normal answer afterwards is the actual check for all the broken connections above.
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
  // The generator's output for a given seed is fixed by the C++ standard, and the raw numbers are
  // reduced with a plain modulo. A failing run therefore repeats with the same bytes on any
  // platform.
  std::mt19937 rng(1234);
  for (int i = 0; i < 300; ++i) {
    // The index cycles 0, 1, 2, so each of the three requests is mutated 100 times.
    std::string req = base[i % 3];
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // The request is never empty here, so the modulo cannot divide by zero: the cut below keeps
      // at least one byte and the other edits do not shorten it.
      auto pos = rng() % req.size();
      switch (rng() % 3) {
        case 0: req[pos] = static_cast<char>(rng() % 256); break;
        case 1: req.resize(pos + 1); break;
        // Repeats 0 to 39 bytes in place, fewer near the end because substr stops there. This is
        // what doubles headers or parts of them.
        default: req.insert(pos, req.substr(pos, rng() % 40)); break;
      }
    }
    asio::io_context ioc;
    tcp::socket s(ioc);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()));
    boost::system::error_code ec;
    // The service may close the connection on bad input while we are still writing. The error code
    // takes that as a normal outcome where the throwing form would end the test.
    asio::write(s, asio::buffer(req), ec);
    // Tells the service that no more bytes will come. Without it a cut-off request could leave the
    // service waiting for the rest and the read below waiting for an answer.
    s.shutdown(tcp::socket::shutdown_send, ec);
    char sink[4096];
    s.read_some(asio::buffer(sink), ec);  // whatever answer comes, or none
  }
  auto cfg = call("GET", "/config");
  EXPECT_EQ(cfg.status, 200);
  EXPECT_EQ(cfg.j()["teamSize"], 5);
}

// Close code 4401 must mean the same in three cases: a token that is unknown, no session at all,
// and a session revoked while its socket is open.
TEST_F(Protocol, SocketsCloseWith4401ForBadOrRevokedSessions) {
  Socket bad(port(), "?token=nope&v=0.1.14");
  EXPECT_EQ(bad.closeCode(), 4401);
  Socket none(port(), "?v=0.1.14");
  EXPECT_EQ(none.closeCode(), 4401);

  auto token = login("u1001");
  auto gm = login("u1004");
  Socket live(port(), "?token=" + token + "&v=0.1.14");
  // Makes sure the socket is accepted before the suspension, so the close that follows is a
  // revocation and not a refusal at connect.
  live.next("queue.counts");
  auto r = authed("POST", "/mod/users/u1001/suspend", gm, {{"hours", 24}, {"reason", "Testing revocation"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.j()["banReason"], "Testing revocation");
  EXPECT_EQ(live.closeCode(), 4401);
  // Closing the socket is not enough. The token itself must stop working for HTTP calls as well.
  auto me = authed("GET", "/me", token);
  EXPECT_EQ(me.status, 401);
  auto bans = authed("GET", "/bans?limit=100", gm).j()["bans"];
  EXPECT_EQ(bans[0]["reason"], "Testing revocation");
}

TEST_F(Protocol, AHeldOffSocketIsRefusedBeforeItOpens) {
  auto token = login("u1002");
  const std::string query = "?token=" + token + "&v=0.1.14";
  Socket live(port(), query);
  live.next("queue.counts");
  // Closes the account's open socket and holds off new ones for 60,000 ms, which is ample time for
  // the second attempt below.
  ASSERT_EQ(call("POST", "/test/drop", json{{"userId", "u1002"}, {"holdMs", 60000}}.dump()).status, 200);
  EXPECT_EQ(live.closeCode(), 1012);
  // Declined in the handshake, never opened and then closed: the client must not count it as
  // connected.
  try {
    // The constructor performs the handshake and throws when it is refused, so reaching the next
    // line means that the socket opened.
    Socket again(port(), query);
    ADD_FAILURE() << "the held account's socket opened";
  } catch (const beast::system_error& e) {
    // Beast reports this error when the server answers the upgrade request with something other
    // than 101 Switching Protocols.
    EXPECT_EQ(e.code(), websocket::error::upgrade_declined) << e.what();
  }
  // Another account is not held.
  Socket other(port(), "?token=" + login("u1003") + "&v=0.1.14");
  other.next("queue.counts");
}

TEST_F(Protocol, PushedTestEventsAndChatReachTheSocket) {
  auto token = login("u1002");
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  sock.next("queue.counts");
  ASSERT_EQ(call("POST", "/test/push", json{{"userId", "u1002"}, {"event", {{"type", "notification"}, {"text", "hello"}}}}.dump()).status, 200);
  EXPECT_EQ(sock.next("notification")["text"], "hello");
  // Chat into a channel the user is not in is refused on the socket, not by dropping it.
  sock.ws.write(asio::buffer(json{{"type", "chat.send"}, {"channel", "party:nope"}, {"text", "hi"}}.dump()));
  // Text that is not valid JSON, sent between two well-formed frames.
  sock.ws.write(asio::buffer(std::string("{broken")));
  sock.ws.write(asio::buffer(json{{"type", "heartbeat"}}.dump()));
  EXPECT_EQ(sock.next("chat.error")["error"], "NOT_IN_CHANNEL");
}

TEST_F(Protocol, EveryModerationCallRefusesAPlayerWithoutTheGameMasterRole) {
  auto player = login("u1000");
  auto gm = login("u1004");
  // The seed already holds at least one disputed match. Its id is fetched as Game Master because
  // the player may not read the list.
  auto matchId = authed("GET", "/mod/disputes", gm).j()[0]["matchId"].get<std::string>();
  const std::pair<std::string, std::string> calls[] = {
      {"GET", "/mod/disputes"},
      {"POST", "/mod/disputes/" + matchId + "/resolve"},
      {"GET", "/mod/users?q="},
      {"GET", "/mod/suspensions"},
      {"GET", "/mod/users/u1001/history"},
      {"POST", "/mod/users/u1001/suspend"},
      {"POST", "/mod/users/u1007/reinstate"},
      {"POST", "/mod/users/u1001/clear-cooldown"},
      {"POST", "/mod/users/u1001/clear-name"},
      {"POST", "/mod/users/u1001/rating"},
      {"DELETE", "/mod/queue/u1001"},
      {"PATCH", "/mod/teams/t1"},
      {"POST", "/mod/matches/" + matchId + "/void"},
      {"GET", "/mod/reports?all=true"},
      {"POST", "/mod/reports/pr1/review"},
      {"GET", "/mod/audit?limit=100"},
  };
  // Bodies a Game Master's call would carry, so nothing but the role is missing.
  json body = {{"winner", "TEAM1"}, {"note", "x"}, {"hours", 24}, {"reason", "x"}, {"delta", 5},
               {"name", "Renamed Team"}, {"tag", "RNM"}, {"status", "dismissed"}};
  // GET calls pass a null value, which the authed helper turns into an empty body.
  for (auto& [method, path] : calls) {
    auto r = authed(method, path, player, method == "GET" ? json() : body);
    EXPECT_EQ(r.status, 403) << method << " " << path;
    EXPECT_EQ(r.j()["error"], "FORBIDDEN") << method << " " << path;
  }
  // None of it took effect.
  EXPECT_EQ(authed("GET", "/me", login("u1001")).status, 200);
  // Both the resolve call and the void call above named this match, so an unchanged state shows
  // that neither went through.
  EXPECT_EQ(authed("GET", "/match/" + matchId, gm).j()["state"], "DISPUTED");
  auto audit = authed("GET", "/mod/audit?limit=100", gm).j()["entries"];
  EXPECT_TRUE(std::none_of(audit.begin(), audit.end(), [](auto& e) { return e["actorName"] == "rookie.na"; }));
  // The same path was refused to the player, so this success pins the 403 on the role and not on
  // the request.
  EXPECT_EQ(authed("GET", "/mod/users?q=", gm).status, 200);
}

TEST_F(Protocol, TheFinishedVetoGoesOutBeforeTheLobbyStarts) {
  const std::string me = "u1000";
  auto token = login(me);
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  auto id = playToLive(sock, me, token);
  // Reading on until LIVE puts the whole veto and lobby phase into the seen list, which the order
  // check below works on.
  for (;;) {
    auto st = sock.next("match.state");
    if (st["matchId"] == id && st["state"] == "LIVE") break;
  }
  // The value -1 stands for "not found" and can never be a real position.
  int lastVeto = -1, firstLobby = -1;
  for (int i = 0; i < static_cast<int>(sock.seen.size()); ++i) {
    auto& ev = sock.seen[i];
    // Events without a matchId give an empty string here and are skipped along with those of other
    // matches.
    if (ev.value("matchId", "") != id) continue;
    // The last veto overwrites earlier ones, while the first lobby event is kept. With vetoes at
    // 5, 7 and 9 and lobby events at 10 and 12, the comparison is 9 < 10.
    if (ev["type"] == "match.veto") lastVeto = i;
    if (ev["type"] == "match.lobby" && firstLobby < 0) firstLobby = i;
  }
  // Must hold before lastVeto is used as an index at the end. It also keeps the comparison from
  // passing merely because there was no veto event.
  ASSERT_GE(lastVeto, 0);
  ASSERT_GE(firstLobby, 0);
  // A veto event after the lobby began would put the room back into its veto face.
  EXPECT_LT(lastVeto, firstLobby);
  // A null step number marks the veto as finished, so the last one sent must be the completed
  // state and not a step in between.
  EXPECT_TRUE(sock.seen[lastVeto]["veto"]["stepNo"].is_null());
}

// Two teams of the seed in North America: NOVA, led by a person (captain.na), and RVN.
struct ScrimTeams {
  std::string nova, rvn, rvnCaptain, novaOfficer;
  json novaMembers, rvnMembers;
};

// Adds lookups by team tag and member role, so the scrim tests need few fixed ids.
class Scrims : public Protocol {
 protected:
  // Signs in as u1003 to find NOVA through that account's own team and RVN through the regional
  // list. An id that is not found stays empty. If several members share a role, the last one
  // listed is taken.
  ScrimTeams teams() {
    ScrimTeams t;
    auto cap = login("u1003");
    auto mine = authed("GET", "/me/team", cap).j();
    t.nova = mine["team"]["id"];
    t.novaMembers = mine["team"]["members"];
    for (auto& m : t.novaMembers)
      if (m["role"] == "officer") t.novaOfficer = m["userId"];
    auto na = authed("GET", "/teams?region=na", cap).j();
    for (auto& team : na["teams"])
      if (team["tag"] == "RVN") t.rvn = team["id"];
    // Needs the RVN id from the loop above, because it is part of the path.
    t.rvnMembers = authed("GET", "/teams/" + t.rvn, cap).j()["members"];
    for (auto& m : t.rvnMembers)
      if (m["role"] == "captain") t.rvnCaptain = m["userId"];
    return t;
  }
  // The captain first, then whoever of the given ids is online, five in all.
  static std::vector<std::string> lineupOf(const json& roster, const std::vector<std::string>& first) {
    // The given ids are taken as they are, without an online check. With two given, up to three
    // online members are added in roster order; ids already present are skipped, and too few
    // online members give a shorter list.
    std::vector<std::string> ids = first;
    for (auto& m : roster)
      if (ids.size() < 5 && m["online"].get<bool>() && std::find(ids.begin(), ids.end(), m["userId"]) == ids.end())
        ids.push_back(m["userId"]);
    return ids;
  }
  // Looks up the listing on the board as the given account sees it. GoogleTest's ASSERT macros
  // cannot be used in a function that returns a value, so a miss is recorded with ADD_FAILURE and
  // an empty id is returned.
  std::string listingOf(const std::string& token, const std::string& tag) {
    auto board = authed("GET", "/scrims", token).j();
    for (auto& l : board["listings"])
      if (l["tag"] == tag) return l["id"];
    ADD_FAILURE() << "no listing of " << tag;
    return "";
  }
};

TEST_F(Scrims, AScrimIsPlayedInTheListingsRegionLedByTheTeamCaptains) {
  auto t = teams();
  // The sockets stay open for the whole test. They deliver the events and make both captains count
  // as online.
  auto [cap, capSock] = signIn("u1003");
  auto [rvnCap, rvnSock] = signIn(t.rvnCaptain);
  // A NOVA player rated far above its captain: captains chosen by rating would be someone else.
  std::string ace;
  for (auto& m : t.novaMembers)
    if (m["role"] == "member") ace = m["userId"];
  ASSERT_EQ(call("POST", "/test/users/" + ace, json{{"rating", 2400}}.dump()).status, 200);

  // NOVA plays out of North America but lists in Europe.
  ASSERT_EQ(authed("POST", "/scrims", cap, {{"region", "eu"}, {"note", nullptr}, {"mapId", nullptr}}).status, 200);
  // RVN asks for NOVA's listing, so NOVA is the side that has to accept and RVN the guest.
  ASSERT_EQ(authed("POST", "/scrims/" + listingOf(rvnCap, "NOVA") + "/request", rvnCap).status, 200);
  std::string requestId;
  auto board = authed("GET", "/scrims", cap).j();
  for (auto& r : board["incoming"])
    if (r["tag"] == "RVN") requestId = r["id"];
  ASSERT_EQ(authed("POST", "/scrims/requests/" + requestId + "/decide", cap, {{"accept", true}}).status, 200);
  capSock->next("scrim.lineup.required");
  rvnSock->next("scrim.lineup.required");
  // This roster carries the online flags that lineupOf reads, and it is available once the request
  // has been accepted.
  auto novaRoster = authed("GET", "/scrims", cap).j()["pendingLineup"]["roster"];
  auto rvnRoster = authed("GET", "/scrims", rvnCap).j()["pendingLineup"]["roster"];
  // The highly rated player is put into the lineup on purpose. Without them the captain check
  // below could pass even if rating decided.
  auto r1 = authed("POST", "/scrims/requests/" + requestId + "/lineup", cap, {{"userIds", lineupOf(novaRoster, {"u1003", ace})}});
  ASSERT_EQ(r1.status, 200) << r1.body;
  auto r2 = authed("POST", "/scrims/requests/" + requestId + "/lineup", rvnCap, {{"userIds", lineupOf(rvnRoster, {t.rvnCaptain})}});
  ASSERT_EQ(r2.status, 200) << r2.body;

  for (auto* sock : {capSock.get(), rvnSock.get()}) {
    auto found = sock->next("match.found")["match"];
    EXPECT_EQ(found["type"], "SCRIM");
    EXPECT_EQ(found["region"], "eu");
    EXPECT_EQ(found["captain1"], "u1003");  // the listing team is team 1
    EXPECT_EQ(found["captain2"], t.rvnCaptain);
    // Compares two truth values for each player, so u1003 must carry the flag and the other
    // players on the team must not.
    for (auto& p : found["team1"]) EXPECT_EQ(p["isCaptain"], p["id"] == "u1003") << p["id"];
  }
}

// Here NOVA is the guest on RVN's listing. The lineup belongs to the captain alone: an officer of
// the same team neither sees it, nor may submit it, nor hears that it lapsed.
TEST_F(Scrims, OnlyTheCaptainsHoldTheLineupAndHearWhenItLapses) {
  auto t = teams();
  auto [cap, capSock] = signIn("u1003");
  auto [officer, officerSock] = signIn(t.novaOfficer);
  ASSERT_EQ(authed("POST", "/scrims/" + listingOf(cap, "RVN") + "/request", cap).status, 200);
  // A default json value is null, which is also what the board returns while no lineup is due. The
  // loop therefore runs until one appears or 20 seconds of service time have passed.
  json pending;
  for (int i = 0; i < 20 && pending.is_null(); ++i) {  // RVN's simulated captain accepts after a few seconds
    advance(1);
    pending = authed("GET", "/scrims", cap).j()["pendingLineup"];
  }
  ASSERT_FALSE(pending.is_null());
  capSock->next("scrim.lineup.required");
  EXPECT_TRUE(authed("GET", "/scrims", officer).j()["pendingLineup"].is_null());
  // The ids come from the real roster and the request id is valid, so the sender's role is what
  // has to cause the refusal.
  auto byOfficer = authed("POST", "/scrims/requests/" + pending["requestId"].get<std::string>() + "/lineup", officer,
                          {{"userIds", lineupOf(pending["roster"], {})}});
  EXPECT_EQ(byOfficer.status, 403);
  EXPECT_EQ(byOfficer.j()["error"], "NOT_CAPTAIN");

  advance(95);  // RVN confirms; NOVA's captain lets the clock run out
  capSock->next("scrim.lineup.expired");
  // Proving that something was not sent needs an end point. Events arrive in order, so once the
  // marker is read, anything sent to the officer earlier is already in the seen list.
  ASSERT_EQ(call("POST", "/test/push", json{{"userId", t.novaOfficer}, {"event", {{"type", "marker"}}}}.dump()).status, 200);
  officerSock->next("marker");
  EXPECT_FALSE(officerSock->saw("scrim.lineup.required"));
  EXPECT_FALSE(officerSock->saw("scrim.lineup.expired"));
  EXPECT_TRUE(officerSock->saw("scrim.request.expired"));  // the officer's board still reloads
}

TEST_F(Protocol, AnOutdatedClientsSocketIsToldItIsTooOld) {
  auto token = login("u1001");
  Socket old(port(), "?token=" + token + "&v=0.1.13");
  auto told = old.next("client.tooOld");
  EXPECT_EQ(told["minimum"], "0.1.14");
  // The notice must be the very first event. Anything sent before it would have been collected too
  // and made the count larger than 1.
  EXPECT_EQ(old.seen.size(), 1u);
  // It carries nothing else, so such a client does not count as online.
  auto online = authed("GET", "/players/online", login("u1000")).j()["players"];
  // The old client's socket object is still in scope here, so the account is absent from the list
  // although its client has not hung up.
  EXPECT_TRUE(std::none_of(online.begin(), online.end(), [](auto& p) { return p["id"] == "u1001"; }));
}

TEST_F(Protocol, HistoryHoldsOnlyFinishedMatches) {
  const std::string me = "u1000";
  auto token = login(me);
  auto gm = login("u1004");
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  auto id = playToLive(sock, me, token);
  // Tells whether this match is among the given history rows. It is used for the player's own view
  // and for another account's view of the same player.
  auto listed = [&](const json& rows) { return std::any_of(rows.begin(), rows.end(), [&](auto& r) { return r["matchId"] == id; }); };
  EXPECT_FALSE(listed(authed("GET", "/me/history?limit=25", token).j())) << "a match still being played";
  EXPECT_FALSE(listed(authed("GET", "/players/" + me + "/history?limit=25", gm).j()));
  ASSERT_EQ(authed("POST", "/mod/matches/" + id + "/void", gm, {{"reason", "Test match"}}).status, 200);
  EXPECT_FALSE(listed(authed("GET", "/me/history?limit=25", token).j())) << "a voided match";
  // Seeded players' histories: settled matches and those a moderator still has to rule on.
  auto dispute = authed("GET", "/mod/disputes", gm).j()[0];
  // Any player of a disputed match will do, so the first of team1 is taken.
  auto player = authed("GET", "/match/" + dispute["matchId"].get<std::string>(), gm).j()["team1"][0]["id"].get<std::string>();
  auto rows = authed("GET", "/players/" + player + "/history?limit=100", gm).j();
  // The loop below would pass on an empty list without checking anything.
  ASSERT_FALSE(rows.empty());
  for (auto& r : rows) EXPECT_TRUE(r["state"] == "COMPLETED" || r["state"] == "DISPUTED") << r.dump();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](auto& r) { return r["state"] == "DISPUTED"; }));
}

TEST_F(Protocol, VoidingARunningMatchEndsItsRoomWithANotice) {
  const std::string me = "u1000";
  auto token = login(me);
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  auto id = playToLive(sock, me, token);
  ASSERT_EQ(authed("POST", "/mod/matches/" + id + "/void", login("u1004"), {{"reason", "Lobby was bugged"}}).status, 200);
  for (;;) {  // the room reads this state as over: it unlocks the tabs and offers "Back to lobby"
    auto st = sock.next("match.state");
    // Events from before the void may still be unread, so the three running states are passed
    // over. The first state outside them has to be DISPUTED.
    if (st["matchId"] == id && st["state"] != "LIVE" && st["state"] != "PARTY_UP" && st["state"] != "VETO") {
      EXPECT_EQ(st["state"], "DISPUTED");
      break;
    }
  }
  // The search continues from where the loop stopped, so the notice has to follow the state
  // change. One sent earlier would already have been read past.
  auto notice = sock.next("notification")["text"].get<std::string>();
  EXPECT_NE(notice.find("voided"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Lobby was bugged"), std::string::npos) << notice;
  EXPECT_FALSE(sock.saw("match.cancelled")) << "read as a player who did not accept";
  EXPECT_TRUE(authed("GET", "/me", token).j()["activeMatchId"].is_null());
  // Joining again shows that the voided match no longer holds the player.
  EXPECT_EQ(authed("POST", "/queue/join", token, {{"regions", {"na"}}}).status, 200);
}

TEST_F(Protocol, TheSideThatReportedMayQueueAgain) {
  const std::string me = "u1000";
  auto token = login(me);
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  auto id = playToLive(sock, me, token);
  auto m = authed("GET", "/match/" + id, token).j();
  bool side1 = std::any_of(m["team1"].begin(), m["team1"].end(), [&](auto& p) { return p["id"] == me; });
  ASSERT_EQ(authed("POST", "/match/" + id + "/report", token, {{"winner", side1 ? "TEAM1" : "TEAM2"}}).status, 200);
  // The clock has not moved since our report, so the simulated captain has had no time to answer
  // and the match is still open when we queue.
  auto join = authed("POST", "/queue/join", token, {{"regions", {"na"}}});
  EXPECT_EQ(join.status, 200) << join.body;
  sock.next("queue.joined");
  // The other side's report still settles the match.
  advance(10);
  for (;;) {
    // Matched by id because the player is queued again and the wait should not end on some other
    // match.
    auto resolved = sock.next("match.resolved");
    if (resolved["matchId"] == id) break;
  }
}

// One player accepts and another, signed in but idle, does not. The match is cancelled, and the
// one who accepted must return to the queue with the original join time and regions.
TEST_F(Protocol, AfterACancelledMatchTheAcceptersKeepTheirPlaceAndRegions) {
  const std::string me = "u1000", noShow = "u1001";
  auto token = login(me);
  Socket sock(port(), "?token=" + token + "&v=0.1.14");
  ASSERT_EQ(authed("POST", "/queue/join", token, {{"regions", {"na", "eu"}}}).status, 200);
  auto joined = sock.next("queue.joined");
  // Moves the clock so that the two players join at different times.
  advance(1);
  ASSERT_EQ(authed("POST", "/queue/join", login(noShow), {{"regions", {"na"}}}).status, 200);
  for (int i = 0; i < 60 && !inMatch(me); ++i) advance(1);
  auto found = sock.next("match.found")["match"];
  // A copy of team1, so adding team2 gives one list of all players without changing the event.
  auto players = found["team1"];
  players.insert(players.end(), found["team2"].begin(), found["team2"].end());
  // The scenario depends on both accounts landing in the same match. If they did not, the
  // cancellation would have no known cause.
  ASSERT_TRUE(std::any_of(players.begin(), players.end(), [&](auto& p) { return p["id"] == noShow; }));
  ASSERT_EQ(authed("POST", "/match/" + found["id"].get<std::string>() + "/accept", token).status, 200);
  advance(21);  // the no-show never accepts
  auto cancelled = sock.next("match.cancelled");
  EXPECT_FALSE(cancelled["atFault"].get<bool>());
  auto again = sock.next("queue.joined");
  // At least 22 seconds have passed on the manual clock since the first join, 1 before the other
  // player joined and 21 after the accept. A fresh timestamp could not be equal.
  EXPECT_EQ(again["joinedAt"], joined["joinedAt"]) << "back at the front, not the back";
  EXPECT_EQ(again["regions"], json({"na", "eu"}));
}

TEST_F(Protocol, ModerationSearchWithoutTextListsEveryPlayer) {
  auto users = authed("GET", "/mod/users?q=", login("u1004")).j()["users"];
  // Ids from u1000 to u1319 make 1319 - 1000 + 1 = 320 accounts, so the list must not be cut to a
  // page. The check for u1319 looks at the far end.
  EXPECT_EQ(users.size(), 320u);  // every account of the seed
  EXPECT_TRUE(std::any_of(users.begin(), users.end(), [](auto& u) { return u["userId"] == "u1319"; }));
}

TEST_F(Protocol, VoidsAndRenamesShowInTheRecordOfEveryPlayerConcerned) {
  auto gm = login("u1004");
  auto dispute = authed("GET", "/mod/disputes", gm).j()[0];
  std::string id = dispute["matchId"];
  // The rosters are read before the void, so the check below uses the lineups as they stood at
  // that time.
  auto m = authed("GET", "/match/" + id, gm).j();
  ASSERT_EQ(authed("POST", "/mod/matches/" + id + "/void", gm, {{"reason", "Wrong lineup"}}).status, 200);
  auto novaCaptain = login("u1003");
  std::string nova = authed("GET", "/me/team", novaCaptain).j()["team"]["id"];
  ASSERT_EQ(authed("PATCH", "/mod/teams/" + nova, gm, {{"name", "Nova Prime"}, {"tag", "NVP"}}).status, 200);

  // Asks whether one player's moderation record holds an event of the given type.
  auto recordHas = [&](const std::string& uid, const std::string& type) {
    auto entries = authed("GET", "/mod/users/" + uid + "/history", gm).j()["entries"];
    return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e["eventType"] == type; });
  };
  for (auto& team : {m["team1"], m["team2"]})
    for (auto& p : team) EXPECT_TRUE(recordHas(p["id"], "match.voided")) << p["id"];
  EXPECT_TRUE(recordHas("u1003", "team.renamed"));
  // The counter-check: u1000 is expected to have no part in the match, so a void written to
  // everyone's record would fail here.
  EXPECT_FALSE(recordHas("u1000", "match.voided"));
  // The audit log still shows each action once.
  auto audit = authed("GET", "/mod/audit?limit=100", gm).j()["entries"];
  // The void shows in the record of each player of both teams, yet it must be a single entry in
  // the log and not one per player.
  EXPECT_EQ(std::count_if(audit.begin(), audit.end(), [](auto& e) { return e["eventType"] == "match.voided"; }), 1);
}

TEST_F(Protocol, AnExpiredWebSignInFormSendsTheBrowserBackWithAnError) {
  auto page = call("GET", "/auth/discord/start");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page.body, m, std::regex("name='web' value='([0-9a-f]+)'")));
  // One second more than ten minutes, which must be past the form's lifetime.
  advance(601);
  // The first value was really issued and has expired; the second was never issued. The browser
  // must be treated the same way in both cases.
  for (auto form : {"web=" + m[1].str() + "&userId=u1001", std::string("web=0123456789abcdef&userId=u1001")}) {
    auto r = call("POST", "/auth/page", form, {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(r.status, 302) << r.body;
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test. The error code after the equals sign is left open.
    EXPECT_EQ(r.headers["location"].rfind("http://127.0.0.1:5173/?error=", 0), 0u) << r.headers["location"];
    EXPECT_EQ(r.headers.count("set-cookie"), 0u);
  }
}

}  // namespace
}  // namespace mv::loopback
