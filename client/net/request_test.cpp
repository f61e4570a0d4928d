/*
 * Checks how calls are built, sent and decoded, mostly through ApiClient on a fake transport that
 * records requests and is told what to answer. The Service fixture joins session, bus and client
 * and records the bus's events, so a test can compare a call's outcome with the headers sent and
 * the events announced. Further tests cover dot segments in paths and the text shown for different
 * kinds of failure.
 */
#include "net/request.h"

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "net/api_client.h"
#include "net/url.h"
#include "platform/fake/fake_platform.h"

using namespace mv;

namespace {

constexpr const char* kBase = "https://svc.example";

// Names are compared exactly, case included. An absent header gives nullopt, which differs from
// one sent empty.
std::optional<std::string> header(const HttpRequest& r, const std::string& name) {
  for (auto& [k, v] : r.headers)
    if (k == name) return v;
  return std::nullopt;
}

struct Service {
  fake::FakePlatform fakes;
  Platform platform = fakes.desktop();
  SessionStore session{platform};
  RealtimeBus bus{platform, kBase, session};
  // The client is given the bus, which is how a 426 answer ends up in events. Session and bus must
  // therefore be declared before it.
  ApiClient api{fakes.http, kBase, session, bus};
  std::vector<Json> events;
  Service() {
    bus.on([this](const Json& e) { events.push_back(e); });
  }
  void signIn(const std::string& token) { session.write(token); }

  // Runs a call and answers it; returns the outcome.
  struct Outcome {
    std::optional<Json> value;
    std::optional<ApiError> error;
  };
  Outcome settle(const ApiClient::Answer& f) {
    Outcome out;
    f.then([&](Json v) { out.value = std::move(v); }, [&](ApiError e) { out.error = std::move(e); });
    return out;
  }
};

}  // namespace

TEST(Request, DecodesAnswersNullWhenThereIsNothingToDecode) {
  // A 204 gives null even with a body, and a success whose text is not JSON gives null rather than
  // an error.
  struct Row {
    int status;
    std::string body;
    Json expected;
  } rows[] = {
      {204, R"({"ignored":true})", nullptr},
      {200, "", nullptr},
      {200, "<html>not json</html>", nullptr},
      {200, R"({"userId":"u1"})", Json{{"userId", "u1"}}},
      {201, "[1,2]", Json::array({1, 2})},
      // Nested past what any answer needs: refused like any other text that is not an answer.
      {200, std::string(5000, '[') + std::string(5000, ']'), nullptr},
      {200, std::string(json::kMaxDepth + 1, '[') + std::string(json::kMaxDepth + 1, ']'), nullptr},
      {200, "[[[]]]", Json::array({Json::array({Json::array()})})},
  };
  for (auto& row : rows) {
    // A new Service per row keeps sent requests and events from carrying over.
    Service s;
    auto out = s.settle(s.api.me());
    s.fakes.http.respond(row.status, row.body, "OK");
    ASSERT_TRUE(out.value) << row.status << " " << row.body;
    EXPECT_EQ(*out.value, row.expected) << row.body;
  }
}

TEST(Request, TurnsErrorStatusesIntoApiErrors) {
  // Code and message fall back separately. With neither a message nor a status text the message
  // repeats the code, so 400 with {"error":"BAD"} gives "BAD" for both.
  struct Row {
    int status;
    std::string statusText, body;
    std::string code, message;
  } rows[] = {
      {500, "Internal Server Error", "<html>oops</html>", "HTTP_ERROR", "Internal Server Error"},
      {500, "", "<html>oops</html>", "HTTP_ERROR", "HTTP_ERROR"},  // HTTP/2 carries no status text
      {409, "Conflict", R"({"error":"ALREADY_QUEUED","message":"You are already queued"})", "ALREADY_QUEUED",
       "You are already queued"},
      {403, "Forbidden", R"({"error":"FORBIDDEN"})", "FORBIDDEN", "Forbidden"},
      {400, "", R"({"error":"BAD"})", "BAD", "BAD"},
      {404, "Not Found", R"({"error":42,"message":["x"]})", "HTTP_ERROR", "Not Found"},  // wrong shapes read as absent
  };
  for (auto& row : rows) {
    Service s;
    auto out = s.settle(s.api.me());
    s.fakes.http.respond(row.status, row.body, row.statusText);
    ASSERT_TRUE(out.error) << row.body;
    EXPECT_EQ(out.error->status, row.status);
    EXPECT_EQ(out.error->code, row.code) << row.body;
    EXPECT_EQ(out.error->message, row.message) << row.body;
    EXPECT_STREQ(ApiError::name, "ApiError");
    EXPECT_TRUE(s.events.empty()) << "only 426 announces anything";
  }
}

TEST(Request, MessageFallsBackToCodeThenToStatus) {
  // With message and code both empty, the status number is all that is left to build a text from.
  EXPECT_EQ(ApiError(500, "", "").message, "Request failed (500)");
  EXPECT_EQ(ApiError(0, "CANCELLED", "").message, "CANCELLED");
  EXPECT_EQ(ApiError(401, "X", "Sign in again").message, "Sign in again");
}

TEST(Request, Status426AnnouncesTheRefusedVersionBeforeFailing) {
  // An empty body still leads to an announcement, with minimum present as null rather than left
  // out.
  struct Row {
    std::string body;
    Json minimum;
  } rows[] = {
      {R"({"error":"CLIENT_TOO_OLD","message":"Update","minimum":"0.2.0"})", "0.2.0"},
      {"", nullptr},
  };
  for (auto& row : rows) {
    Service s;
    bool eventBeforeFailure = false;
    // The order is checked inside the failure callback: the event must be recorded by the time the
    // caller learns of the failure.
    s.api.me().then([](Json) {}, [&](ApiError) { eventBeforeFailure = !s.events.empty(); });
    s.fakes.http.respond(426, row.body, "Upgrade Required");
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0], (Json{{"type", "client.tooOld"}, {"minimum", row.minimum}}));
    EXPECT_TRUE(eventBeforeFailure);
  }
}

TEST(Request, UnreachableServiceFailsWithNetworkAndTheBaseUrl) {
  Service s;
  s.fakes.http.failAll("connection refused");
  // The list's type is deduced from its entries, so a method added here must have the same
  // signature as the others.
  for (auto call : {&ApiClient::me, &ApiClient::config, &ApiClient::leaveQueue, &ApiClient::disbandTeam}) {
    auto out = s.settle((s.api.*call)());
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->status, 0);
    EXPECT_EQ(out.error->code, "NETWORK");
    EXPECT_EQ(out.error->message,
              "Could not reach https://svc.example. The server may be down, or blocking this origin.");
  }
}

TEST(Request, HeadersFollowBodyAndToken) {
  Service s;
  // The checks below address the five calls by position: 0 before sign-in, 1 after it, 2 and 3
  // without authorisation, 4 with a body.
  s.api.me();  // no token yet
  s.signIn("tok-1");
  s.api.me();
  s.api.config();
  s.api.queueStats();
  s.api.setTeamNote("hi");
  auto& sent = s.fakes.http.sent();
  ASSERT_EQ(sent.size(), 5u);
  for (auto& r : sent) {
    EXPECT_EQ(header(r, "X-Client-Version"), "0.1.14");
    EXPECT_TRUE(r.includeCredentials);
  }
  EXPECT_FALSE(header(sent[0], "Authorization"));
  EXPECT_EQ(header(sent[1], "Authorization"), "Bearer tok-1");
  EXPECT_FALSE(header(sent[2], "Authorization")) << "config never carries the token";
  EXPECT_FALSE(header(sent[3], "Authorization")) << "queueStats never carries the token";
  // The content type goes with a body only, and this call has none.
  EXPECT_FALSE(header(sent[1], "Content-Type"));
  EXPECT_FALSE(sent[1].body);
  EXPECT_EQ(sent[4].method, "PATCH");
  EXPECT_EQ(header(sent[4], "Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(*sent[4].body), (Json{{"note", "hi"}}));
}

TEST(Request, WebModeSendsNoBearerEvenAfterASignInWrite) {
  fake::FakePlatform fakes;
  Platform web = fakes.web();
  SessionStore session(web);
  // In web mode the write is discarded, so the later read finds no token and no bearer header is
  // added.
  session.write("tok");
  // No emit function is needed here, since only a 426 would use one.
  ServiceAccess access{fakes.http, kBase, session, nullptr};
  request(access, "/me");
  EXPECT_FALSE(header(fakes.http.sent().at(0), "Authorization"));
  EXPECT_TRUE(fakes.http.sent().at(0).includeCredentials);
}

TEST(Request, InvalidUtf8InABodyIsSentNotThrown) {
  Service s;
  s.api.setTeamNote(std::string("bad \xff byte"));
  ASSERT_EQ(s.fakes.http.sent().size(), 1u);
  // The byte 0xff cannot occur in valid UTF-8. The test asks only that what was sent parses as
  // JSON, not what took the byte's place.
  EXPECT_TRUE(Json::accept(*s.fakes.http.sent()[0].body));
}

TEST(Request, DotSegmentsAreRefusedWithoutSending) {
  // Both ids would become whole path segments that a URL parser folds away, so GET and void calls
  // alike must fail before reaching the transport.
  for (std::string id : {"..", "."}) {
    Service s;
    auto out = s.settle(s.api.getMatch(id));
    auto voided = s.settle(s.api.voidMatch(id, "r"));
    ASSERT_TRUE(out.error) << id;
    ASSERT_TRUE(voided.error) << id;
    EXPECT_EQ(out.error->status, 0);
    EXPECT_TRUE(s.fakes.http.sent().empty()) << id;
  }
  Service s;
  s.api.getMatch("a..b");
  EXPECT_EQ(s.fakes.http.sent().size(), 1u) << "dots inside an id are ordinary";
}

TEST(Url, DotSegmentDetectionSeesEncodedDots) {
  EXPECT_TRUE(hasDotSegment("/match/%2e%2E/void"));
  EXPECT_TRUE(hasDotSegment("/match/.%2E"));
  EXPECT_TRUE(hasDotSegment("/a/./b"));
  // Decoding %252e once gives the text %2e, not a dot. Dots in the query or three in a row are not
  // dot segments either.
  EXPECT_FALSE(hasDotSegment("/match/%252e%252e"));
  EXPECT_FALSE(hasDotSegment("/ladder?x=.."));
  EXPECT_FALSE(hasDotSegment("/match/...") );
}

TEST(Request, ErrorTextOfAnyFailure) {
  ApiError network(0, "NETWORK", "Could not reach x");
  // The failure's own message wins; the second argument is used only when there is none to show.
  EXPECT_EQ(errorText(network, "Could not load teams"), "Could not reach x");
  EXPECT_EQ(errorText(std::make_exception_ptr(network)), "Could not reach x");
  EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("disk full")), "Could not save"), "disk full");
  EXPECT_EQ(errorText(std::exception_ptr(), "Could not save"), "Could not save");
  // A thrown int carries no text, and with no fallback given the general sentence is used.
  EXPECT_EQ(errorText(std::make_exception_ptr(42)), "That did not work");
}
