/*
 * Drives the realtime bus on a fake platform, where sockets open, close and deliver frames only
 * when a test says so and time moves only by explicit advances. The fixture records what the bus
 * emits from its construction on and supplies the random number, which makes reconnection delays
 * exact. Tests then compare the recorded events, the scripted sockets and the pending timers to
 * pin down status changes, heartbeats, frame filtering, backoff and listener rules.
 */
#include "net/bus.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/json_read.h"
#include "platform/fake/fake_platform.h"

using namespace mv;

namespace {

// Member order matters: the session is built from the platform and the bus from both, so each must
// be declared before what uses it.
struct BusFixture : ::testing::Test {
  fake::FakePlatform fakes;
  Platform platform = fakes.desktop();
  SessionStore session{platform};
  double randomValue = 0.0;
  // The callback reads randomValue at each call, so a test steers the next delay by assigning the
  // field before it closes the socket.
  RealtimeBus bus{platform, "https://svc.example/api/v1", session, [this] { return randomValue; }};
  std::vector<Json> events;
  Unsubscribe stopRecording = bus.on([this](const Json& e) { events.push_back(e); });

  // Flattens each event to its type, with the status appended when there is one:
  // "connection.status:connected", but plain "match.found".
  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.value("type", "") + (e.contains("status") ? ":" + e["status"].get<std::string>() : ""));
    return out;
  }
  // Looks up the newest socket at each call. After a reconnection it names the new one, so a test
  // that needs the replaced socket keeps its own reference.
  fake::ScriptedSockets::Socket& sock() { return fakes.sockets.last(); }
  // Connects and opens the socket.
  void up() {
    bus.connect();
    sock().open();
  }
  // How long until the pending reconnection opens a new socket.
  int64_t reconnectDelay() {
    size_t before = fakes.sockets.count();
    // Steps of one millisecond make the result the exact delay. The 20000 limit lies beyond
    // kMaxDelayMs (15000), so running out means no retry was planned.
    for (int64_t t = 1; t <= 20000; ++t) {
      fakes.time.advance(1);
      if (fakes.sockets.count() > before) return t;
    }
    // Below every lower bound the tests use, so a missing retry fails the comparison.
    return -1;
  }
};

}  // namespace

TEST_F(BusFixture, SocketAddressCarriesTokenThenVersionOnTheOriginOnly) {
  bus.connect();
  // The base URL's /api/v1 path is gone and https has become wss; without a token the query holds
  // the version alone.
  EXPECT_EQ(sock().url, "wss://svc.example/ws?v=0.1.14");
  session.write("t o+k");
  // The address is built anew on each connect, which is how a token written after the first one
  // gets in. Its space and plus sign must arrive percent-encoded to survive the query.
  bus.connect();
  EXPECT_EQ(sock().url, "wss://svc.example/ws?token=t%20o%2Bk&v=0.1.14");

  SessionStore none(platform);
  RealtimeBus plain(platform, "http://127.0.0.1:8787", none);
  plain.connect();
  EXPECT_EQ(sock().url, "ws://127.0.0.1:8787/ws?v=0.1.14");
}

TEST_F(BusFixture, OpenConnectsAndBeatsAtOnceThenEveryFiveSeconds) {
  bus.connect();
  EXPECT_EQ(bus.status(), "connecting");
  sock().open();
  EXPECT_EQ(bus.status(), "connected");
  EXPECT_EQ(types(), (std::vector<std::string>{"connection.status:connecting", "connection.status:connected"}));
  // The first heartbeat goes out on opening, not after the first interval.
  ASSERT_EQ(sock().sent.size(), 1u);
  EXPECT_EQ(Json::parse(sock().sent[0]), (Json{{"type", "heartbeat"}}));
  fakes.time.advance(4999);
  EXPECT_EQ(sock().sent.size(), 1u);
  fakes.time.advance(1);
  EXPECT_EQ(sock().sent.size(), 2u);
  // Two beats went out at 0 and 5000 ms; ten seconds more add those at 10000 and 15000, making
  // four.
  fakes.time.advance(10000);
  EXPECT_EQ(sock().sent.size(), 4u);
}

TEST_F(BusFixture, SendOnlyWhileOpen) {
  bus.send({{"type", "chat.send"}, {"channel", "c"}, {"text", "lost"}});
  bus.connect();
  bus.send({{"type", "chat.send"}, {"channel", "c"}, {"text", "lost too"}});
  EXPECT_TRUE(sock().sent.empty());
  sock().open();
  bus.send({{"type", "chat.send"}, {"channel", "c"}, {"text", "hi"}});
  // The opening heartbeat plus "hi". Had the two earlier messages been queued instead of dropped,
  // the count would be four.
  ASSERT_EQ(sock().sent.size(), 2u);
  EXPECT_EQ(Json::parse(sock().sent[1])["text"], "hi");
}

TEST_F(BusFixture, FramesWithATypeAreEmittedOthersDropped) {
  up();
  // Forgets the two status events that up() caused, so that only frames are counted.
  events.clear();
  for (const char* frame : {"not json", R"({"type":""})", R"({"nope":1})", R"({"type":5})", "[1]", "null",
                            R"({"type":"match.found","match":{"id":"m"}})"})
    sock().message(frame);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["match"]["id"], "m");
  // Malformed frames are dropped silently, without a log entry.
  EXPECT_TRUE(fakes.page.logs.empty());
}

// A typed frame whose value nests depth containers deep, the frame itself counted.
static std::string nestedFrame(int depth) {
  // The frame's own object is one level, so depth - 1 arrays go inside it: depth 3 gives "a":[[]].
  return R"({"type":"x.unknown","a":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST_F(BusFixture, FramesNestedPastTheLimitAreDroppedAsMalformed) {
  up();
  struct Row {
    // The rows sit on both sides of json::kMaxDepth. The far deeper ones must be dropped in the
    // same way rather than exhaust the stack.
    int depth;
    bool delivered;
  } rows[] = {{2, true}, {json::kMaxDepth, true}, {json::kMaxDepth + 1, false}, {5000, false}, {100000, false}};
  for (auto& row : rows) {
    events.clear();
    sock().message(nestedFrame(row.depth));
    EXPECT_EQ(events.size(), row.delivered ? 1u : 0u) << row.depth;
  }
  // The bus still works after them.
  events.clear();
  sock().message(R"({"type":"chat.message"})");
  EXPECT_EQ(types(), (std::vector<std::string>{"chat.message"}));
}

TEST_F(BusFixture, BackoffGrowsToItsCeilingAndResetsAfterAnOpen) {
  // The ceiling starts at 500 and doubles to 1000, 2000, 4000 and 8000, then stays at 15000
  // because 16000 exceeds the maximum. The delay lies between half the ceiling and just under it:
  // random 0.5 at ceiling 4000 gives 3000.
  struct Step {
    double random;
    int64_t low, high;  // inclusive bounds of the delay
  };
  // The lowest factor gives half the ceiling; the highest stays under it.
  const Step steps[] = {{0.0, 250, 250},    {0.999, 500, 999},  {0.0, 1000, 1000},
                        {0.5, 3000, 3000},  {0.999, 4000, 7999}, {0.0, 7500, 7500},
                        {0.999, 7500, 14999}, {0.0, 7500, 7500}};
  bus.connect();
  for (auto& step : steps) {
    randomValue = step.random;
    // None of the retried sockets is opened inside this loop, so each close counts as one more
    // failed attempt.
    sock().close(1006);
    int64_t d = reconnectDelay();
    EXPECT_GE(d, step.low);
    EXPECT_LE(d, step.high);
  }
  // An open takes the ceiling back to 500. Without that, random 0.999 would give a delay close to
  // 15000.
  sock().open();
  randomValue = 0.999;
  sock().close(1006);
  int64_t d = reconnectDelay();
  EXPECT_GE(d, 250);
  EXPECT_LE(d, 500);
}

TEST_F(BusFixture, SessionRefusedEndsTheSessionWithoutReconnecting) {
  up();
  events.clear();
  // 4401 is kSessionRefused: the status event comes first, then the expiry, and the usual retry is
  // left out.
  sock().close(4401);
  EXPECT_EQ(types(), (std::vector<std::string>{"connection.status:disconnected", "auth.expired"}));
  EXPECT_EQ(fakes.time.pendingTimers(), 0u) << "no heartbeat, no reconnection";
}

TEST_F(BusFixture, DisconnectThenLateCloseSaysDisconnectedOnce) {
  up();
  events.clear();
  auto& s = sock();
  bus.disconnect();
  EXPECT_TRUE(s.closedByClient);
  // Calling the handler directly imitates that report; it must neither repeat the status event nor
  // plan a retry.
  s.handlers.onClose(1000, "");  // the browser still reports the close afterwards
  EXPECT_EQ(types(), (std::vector<std::string>{"connection.status:disconnected"}));
  EXPECT_EQ(fakes.time.pendingTimers(), 0u);
  EXPECT_EQ(fakes.sockets.count(), 1u);
}

TEST_F(BusFixture, ConnectTwiceLeavesOneSocketAndOneConnecting) {
  bus.connect();
  bus.connect();
  EXPECT_EQ(fakes.sockets.count(), 2u);
  EXPECT_TRUE(fakes.sockets.at(0).closedByClient);
  EXPECT_FALSE(fakes.sockets.at(1).closedByClient);
  // The second connect finds the status already "connecting", and an unchanged status emits
  // nothing.
  EXPECT_EQ(types(), (std::vector<std::string>{"connection.status:connecting"}));
}

// A replaced socket's frames and its late close never reach the bus's state.
TEST_F(BusFixture, ReplacedSocketsAreIgnored) {
  up();
  auto& old = fakes.sockets.at(0);
  bus.connect();
  sock().open();
  events.clear();
  old.handlers.onMessage(R"({"type":"match.found"})");
  old.handlers.onClose(1006, "");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(bus.status(), "connected");
  // The new socket sent its opening beat already, so only growth from this count matters.
  size_t beats = sock().sent.size();
  fakes.time.advance(5000);
  EXPECT_EQ(sock().sent.size(), beats + 1) << "the new socket's heartbeat still runs";
  EXPECT_EQ(fakes.sockets.count(), 2u) << "no reconnection was scheduled";
}

TEST_F(BusFixture, ConnectCancelsAPendingReconnection) {
  up();
  sock().close(1006);
  bus.connect();
  EXPECT_EQ(fakes.sockets.count(), 2u);
  // Longer than the largest possible delay, so a retry timer that survived connect() would have
  // fired and opened a third socket.
  fakes.time.advance(20000);
  EXPECT_EQ(fakes.sockets.count(), 2u);
}

TEST_F(BusFixture, DisconnectCancelsAPendingReconnection) {
  up();
  sock().close(1006);
  bus.disconnect();
  fakes.time.advance(20000);
  EXPECT_EQ(fakes.sockets.count(), 1u);
  EXPECT_EQ(bus.status(), "disconnected");
}

TEST_F(BusFixture, AThrowingListenerIsLoggedAndOthersStillHear) {
  Json seen;
  // Registered before the listener that fills seen, so the walk must go on past the exception to
  // reach it. Dropping the returned Unsubscribe does not remove the listener.
  bus.on([](const Json&) { throw std::runtime_error("boom"); });
  bus.on([&](const Json& e) { seen = e; });
  up();
  sock().message(R"({"type":"match.found","match":{"id":"m1"}})");
  EXPECT_EQ(seen["type"], "match.found");
  ASSERT_FALSE(fakes.page.logs.empty());
  EXPECT_EQ(fakes.page.logs.back(), "bus listener threw: boom");
}

TEST_F(BusFixture, ListenersAreHeldOnceAndChangesApplyFromTheNextEvent) {
  int calls = 0;
  auto counter = std::make_shared<RealtimeBus::ListenerFn>([&](const Json&) { ++calls; });
  bus.on(counter);
  // Adding the same pointer again changes nothing, yet the function returned here still removes
  // the one entry held.
  auto remove = bus.on(counter);
  bus.emit({{"type", "x"}});
  EXPECT_EQ(calls, 1);
  remove();
  bus.emit({{"type", "x"}});
  EXPECT_EQ(calls, 1);

  int late = 0;
  // Declared before it is assigned so that the listener can capture it by reference and remove
  // itself from inside its own call.
  Unsubscribe removeSelf;
  removeSelf = bus.on([&](const Json&) {
    removeSelf();
    bus.on([&](const Json&) { ++late; });
  });
  int after = 0;
  bus.on([&](const Json&) { ++after; });
  bus.emit({{"type", "x"}});
  EXPECT_EQ(after, 1) << "a listener removed during the walk still hears this event";
  EXPECT_EQ(late, 0) << "one added during the walk hears only the next";
  // By now the first listener is gone, so no second late listener is added and late ends at 1.
  bus.emit({{"type", "x"}});
  EXPECT_EQ(late, 1);
}

TEST_F(BusFixture, AListenerThatReconnectsOnDisconnectedPreventsTheScheduledRetry) {
  up();
  // Limits the listener to one reconnection, made while the bus is still handling the close. The
  // bus must notice the new socket and not plan a retry on top of it.
  bool again = true;
  bus.on([&](const Json& e) {
    if (again && e.value("status", "") == "disconnected") {
      again = false;
      bus.connect();
    }
  });
  sock().close(1006);
  EXPECT_EQ(fakes.sockets.count(), 2u);
  fakes.time.advance(20000);
  EXPECT_EQ(fakes.sockets.count(), 2u);
}
