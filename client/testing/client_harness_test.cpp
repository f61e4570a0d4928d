/*
 * Checks the harness against two small probe components and against its own services called
 * directly. The probes print what reached them as text, so a test reads the screen to learn
 * whether an answer, event or failure arrived and was rendered. One probe finds the API client and
 * the bus separately, the other goes through the root's context, so both ways of offering services
 * are covered. The tests without a mounted component look at the recording and matching rules
 * alone.
 */
#include "testing/client_harness.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace mv::testing {
namespace {

using namespace ui;

// A component fed from outside: an answer, a pushed event and a window key, each shown at once.
struct Live : Widget<std::string> {
  // "none" marks an input that hasn't arrived, so the rendered text shows all three at once, after
  // the props.
  std::string answer = "none", event = "none", key = "none";
  void onMount() override {
    auto* api = find<mv::ApiClient>();
    auto* bus = find<mv::RealtimeBus>();
    // Bound to life(), so an answer after unmounting no longer reaches this lambda. The empty
    // failure handler leaves answer at "none".
    life().await(api->me(), [this](mv::Json j) {
      answer = j.value("name", "?");
      update();
    }, [](mv::ApiError) {});
    // Keeps the latest event only: a connection.status seen while the socket opens is overwritten
    // by the event pushed after it.
    life().own(bus->on([this](const mv::Json& e) {
      event = e.value("type", "?");
      update();
    }));
    life().own(platform().page.onKeyDown([this](const mv::KeyPress& k) {
      key = k.key;
      update();
      return false;
    }));
  }
  // Static, so it can be read once the component is gone. It also counts unmounts from other tests
  // in the process, which is why a test compares it with an earlier reading.
  void onUnmount() override { ++unmounts; }
  static inline int unmounts = 0;
  Node render() override { return p(props() + " " + answer + " " + event + " " + key); }
};

// No step calls settle(); each text check directly after an answer, push or key proves the harness
// rendered it by itself.
TEST(ClientHarness, AnswersEventsAndKeysShowWithoutSettling) {
  ClientHarness c;
  auto& screen = c.screen;
  screen.mount<Live>("live");
  ASSERT_EQ(c.pendingCount(), 1u);
  EXPECT_NE(c.pending().path.find("/me"), std::string::npos);
  c.respond(200, {{"name", "Ada"}});
  EXPECT_EQ(screen.text(), "live Ada none none");
  c.push({{"type", "queue.counts"}});
  EXPECT_EQ(screen.text(), "live Ada queue.counts none");
  screen.press("F5");
  EXPECT_EQ(screen.text(), "live Ada queue.counts F5");
}

TEST(ClientHarness, RerenderHandsNewPropsAndUnmountEndsTheTree) {
  ClientHarness c;
  auto& screen = c.screen;
  screen.mount<Live>("first");
  // The state survives new props: only the first word changes, and the unanswered request still
  // reads "none".
  screen.rerender(std::string("second"));
  EXPECT_EQ(screen.text(), "second none none none");
  // Live takes std::string props, so an int is refused.
  EXPECT_THROW(screen.rerender(42), std::logic_error);
  int before = Live::unmounts;
  // The harness's destructor unmounts again at the end of the test, so a second unmount has to be
  // harmless.
  screen.unmount();
  EXPECT_EQ(Live::unmounts, before + 1);
  EXPECT_EQ(screen.text(), "");
  screen.fakes.http.respond(200, R"({"name":"late"})");  // the answer of an unmounted screen is dropped
  EXPECT_EQ(screen.text(), "");
}

// A screen that calls the service the way screens do: through the root's context.
struct Caller : Widget<std::string> {
  std::string outcome = "waiting";
  void onMount() override {
    auto* ctx = find<session::RootContext>();
    life().await(
        ctx->services->api.me(),
        [this](mv::Json j) {
          outcome = "got " + j.dump();
          update();
        },
        [this](mv::ApiError e) {
          // A refusal with 409 reads "failed 409 NAME_TAKEN: Taken"; a transport failure has
          // status 0 and code NETWORK.
          outcome = "failed " + std::to_string(e.status) + " " + e.code + ": " + e.message;
          update();
        });
  }
  Node render() override { return p(outcome); }
};

TEST(ClientHarness, CallsReadAsTheServiceSeesThemAndFailuresArriveAsTheServiceSendsThem) {
  struct Case {
    const char* name;
    std::function<void(ClientHarness&)> answer;
    const char* shown;
  };
  const Case cases[] = {
      {"answered", [](ClientHarness& c) { c.respond(200, {{"id", "u1"}}); }, R"(got {"id":"u1"})"},
      {"refused", [](ClientHarness& c) { c.fail(409, "NAME_TAKEN", "Taken"); }, "failed 409 NAME_TAKEN: Taken"},
      {"unreachable", [](ClientHarness& c) { c.failNetwork(); }, "failed 0 NETWORK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case, so no call or outcome carries over.
    ClientHarness h;
    h.screen.mount<Caller>("");
    // ASSERT ends the test here, as pending() would throw with nothing waiting.
    ASSERT_EQ(h.pendingCount(), 1u);
    EXPECT_EQ(h.pending().method, "GET");
    EXPECT_EQ(h.pending().path, "/me");  // the base URL left off
    EXPECT_TRUE(h.pending().body.is_null());
    c.answer(h);
    EXPECT_EQ(h.pendingCount(), 0u);
    // Only the start is compared, which leaves the wording of the network message open.
    EXPECT_TRUE(h.screen.text().starts_with(c.shown)) << h.screen.text();
  }
}

TEST(ClientHarness, SentCallsMatchTheirWholePathAndAnUnsentOneReadsEmpty) {
  ClientHarness h;
  // With a route in place the calls below are answered without respond(), yet sent() still lists
  // them.
  h.route("POST", "/team/note", nullptr, 204);
  h.services.api.request("/team/note", {"POST", Json{{"note", "a"}}, true});
  h.services.api.request("/team/note", {"POST", Json{{"note", "b"}}, true});
  // Ends in the same text but has a longer path, so the count stays at 2 and the last body is "b",
  // not "c".
  h.services.api.request("/my/team/note", {"POST", Json{{"note", "c"}}, true});
  EXPECT_EQ(h.sent("POST", "/team/note").size(), 2u);
  EXPECT_EQ(h.lastSent("POST", "/team/note").body, (Json{{"note", "b"}}));
  EXPECT_EQ(h.sent("GET", "/team/note").size(), 0u);
  Call none = h.lastSent("DELETE", "/team");
  EXPECT_EQ(none.method, "");
  EXPECT_TRUE(none.body.is_null());
  // Three calls were sent in all, so index 5 is out of range whether or not they wait.
  EXPECT_THROW(h.pending(5), std::logic_error);
}

TEST(ClientHarness, ServeAnswersByPathAndStopsAtACallItWasNotGiven) {
  ClientHarness h;
  h.services.api.request("/ladder?limit=50&offset=0");
  h.services.api.request("/bans?limit=100");
  // The first round answers the ladder call; the second meets the bans call, finds no entry and
  // throws.
  EXPECT_THROW(h.serve({{"/ladder?limit=50&offset=0", {200, Json::array()}}}), std::logic_error);
  EXPECT_EQ(h.pending().path, "/bans?limit=100");  // the first was answered
}

TEST(ClientHarness, TheRootsActionsAreRecordedAndTheStateOnesKept) {
  ClientHarness h;
  auto& a = h.actions;
  a.notify("Saved");
  a.onView(Json{{"userId", "u2"}});
  a.onAccepted();
  a.onAccepted();
  a.joinInvite(session::PartyInvite{.inviteId = "i1"});
  a.chooseTab(session::Tab::Ladder);
  a.setPartyChatOpen(false);
  // Goes to the state alone, which is why the list of calls below has five entries and none for
  // the queue.
  a.setQueue({.state = "queued", .since = h.now(), .regions = {"eu"}});
  EXPECT_EQ(h.toasts, std::vector<std::string>{"Saved"});
  EXPECT_EQ(h.lastToast(), "Saved");
  EXPECT_EQ(h.viewed, (std::vector<Json>{Json{{"userId", "u2"}}}));
  EXPECT_EQ(h.count("accepted"), 2);
  EXPECT_EQ(h.calls, (std::vector<std::string>{"accepted", "accepted", "join i1", "chooseTab ladder", "closeChat"}));
  EXPECT_FALSE(h.state.partyChatOpen);
  EXPECT_TRUE(h.state.queue.queued());
}

TEST(ClientHarness, PushOpensTheSocketOnceAndSentMessagesLeaveHeartbeatsOut) {
  ClientHarness h;
  std::vector<std::string> seen;
  // The lambda refers to seen, so seen is declared before off and outlives it. Connection changes
  // are filtered out because opening the socket may report them too.
  auto off = h.services.bus.on([&](const Json& e) {
    if (e.value("type", "") != "connection.status") seen.push_back(e.value("type", ""));
  });
  h.push({{"type", "queue.counts"}});
  h.push({{"type", "party.updated"}});
  // The first push connects and opens; the second finds the bus connected and uses the same
  // socket.
  EXPECT_EQ(h.screen.fakes.sockets.count(), 1u);
  EXPECT_EQ(seen, (std::vector<std::string>{"queue.counts", "party.updated"}));
  // Placed in the socket's list by hand, so the filter has a heartbeat to drop without waiting for
  // the bus to send one.
  h.socket().sent.push_back(R"({"type":"heartbeat"})");
  h.services.bus.send({{"type", "chat.send"}, {"text", "hi"}});
  EXPECT_EQ(h.sentMessages(), (std::vector<Json>{Json{{"type", "chat.send"}, {"text", "hi"}}}));
  EXPECT_EQ(ClientHarness::iso(1'800'000'000'250), "2027-01-15T08:00:00.250Z");
}

}  // namespace
}  // namespace mv::testing
