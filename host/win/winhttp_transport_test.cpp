// The updater's WinHTTP transport against a loopback server of the test's own.
#include "loopback_server.h"
#include "winhttp_transport.h"

#include <gtest/gtest.h>

#include "error.h"

namespace mv::host::win {
namespace {

using mv::host::testing::LoopbackServer;

struct Fetched {
  bool started = false;
  std::optional<std::uint64_t> length;
  std::string body;
  int chunks = 0;
};

Fetched fetchAll(WinHttpTransport& t, const std::string& url, TransferLimits limits = {}) {
  Fetched f;
  TransferWatch watch(limits);
  t.fetch(url, watch, [&](std::optional<std::uint64_t> l) { f.started = true; f.length = l; },
          [&](std::string_view c) { f.body.append(c); ++f.chunks; });
  return f;
}

std::string failureOf(WinHttpTransport& t, const std::string& url, TransferLimits limits = {}) {
  try {
    fetchAll(t, url, limits);
  } catch (const Error& e) {
    return e.what();
  }
  return "fetched";
}

TEST(WinHttpTransport, FetchesInChunksWithAndWithoutAnnouncedLength) {
  LoopbackServer server;
  std::string big(300 * 1024, 'b');
  big[12345] = 'x';
  server.route("/with", {200, big, true});
  server.route("/without", {200, "streamed body", false});
  WinHttpTransport t(true);
  auto a = fetchAll(t, server.url("/with"));
  EXPECT_TRUE(a.started);
  EXPECT_EQ(a.length, big.size());
  EXPECT_EQ(a.body, big);
  EXPECT_GT(a.chunks, 1);
  auto b = fetchAll(t, server.url("/without"));
  EXPECT_EQ(b.length, std::nullopt);
  EXPECT_EQ(b.body, "streamed body");
}

TEST(WinHttpTransport, RefusalsAreClearErrors) {
  LoopbackServer server;
  server.route("/gone", {410, "gone"});
  struct Case {
    std::string url;
    bool allowLoopback;
    const char* reason;
  } cases[] = {
      {server.url("/missing"), true, "HTTP 404"},
      {server.url("/gone"), true, "HTTP 410"},
      {server.url("/missing"), false, "only fetched over https"},
      {"http://example.com/latest.json", true, "only fetched over https"},
      {"https://127.0.0.1:1/latest.json", true, "could not reach the update service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    WinHttpTransport t(c.allowLoopback);
    auto why = failureOf(t, c.url);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(WinHttpTransport, GivesUpOnASlowOrSilentPeer) {
  LoopbackServer server;
  server.route("/drip", {200, std::string(10000, 'd'), true, 200});
  server.route("/silent", {200, "", true, 0, true});
  WinHttpTransport t(true);
  for (const char* path : {"/drip", "/silent"}) {
    SCOPED_TRACE(path);
    auto why = failureOf(t, server.url(path), {100, std::chrono::seconds(1), std::chrono::seconds(1)});
    EXPECT_NE(why.find("too slow: less than 100 bytes/s over 1 s"), std::string::npos) << why;
  }
}

TEST(WinHttpTransport, EveryRedirectHopIsCheckedBeforeItIsFollowed) {
  LoopbackServer server;
  LoopbackServer elsewhere("127.0.0.2");  // plain http to it breaks the update address rule
  elsewhere.route("/package", {200, "from elsewhere"});
  auto redirect = [](int status, const std::string& to) {
    return LoopbackServer::Route{status, "", true, 0, false, {"Location: " + to}};
  };
  server.route("/away", redirect(302, elsewhere.url("/package")));
  server.route("/twice", redirect(307, "/away"));
  server.route("/near", redirect(301, "/hop"));
  server.route("/hop", redirect(308, server.url("/final")));
  server.route("/final", {200, "final body"});
  server.route("/loop", redirect(302, "/loop"));
  server.route("/nowhere", {302, ""});
  WinHttpTransport t(true);
  EXPECT_EQ(fetchAll(t, server.url("/near")).body, "final body");
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {
      {"/away", "only fetched over https"},
      {"/twice", "only fetched over https"},
      {"/loop", "too many redirects"},
      {"/nowhere", "HTTP 302"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto why = failureOf(t, server.url(c.path));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_TRUE(elsewhere.requested().empty());
}

TEST(WinHttpTransport, AnErrorFromTheConsumerEndsTheTransfer) {
  LoopbackServer server;
  server.route("/big", {200, std::string(1 << 20, 'z')});
  WinHttpTransport t(true);
  std::size_t received = 0;
  TransferWatch watch(TransferLimits{});
  EXPECT_THROW(t.fetch(server.url("/big"), watch, [](auto) {},
                       [&](std::string_view c) {
                         received += c.size();
                         if (received > 1000) throw Error("too large");
                       }),
               Error);
  EXPECT_LT(received, 1u << 20);
}

TEST(WinHttpTransport, ResolvesRedirectTargets) {
  struct Case {
    const char* base;
    const char* location;
    const char* expected;
  } cases[] = {
      {"http://127.0.0.1:5/a/b?x=1", "https://h/p", "https://h/p"},
      {"http://127.0.0.1:5/a/b?x=1", "//other/p", "http://other/p"},
      {"http://127.0.0.1:5/a/b?x=1", "/root", "http://127.0.0.1:5/root"},
      {"http://127.0.0.1:5/a/b?x=1", "c", "http://127.0.0.1:5/a/c"},
      {"http://127.0.0.1:5", "c", "http://127.0.0.1:5/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(WinHttpTransport::resolve(c.base, c.location), c.expected) << c.location;
}

}  // namespace
}  // namespace mv::host::win
