#pragma once
// What every updater transport must do, written once and run against each backend's real
// transport and a loopback server of the test's own. A backend's test file instantiates it:
//
//   struct SoupMaker {
//     static constexpr bool kDecodesCompressedAnswers = true;
//     static std::unique_ptr<Transport> make(bool allowLoopbackHttp);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Soup, TransportContract, ::testing::Types<SoupMaker>);
//
// Include it in one file of a test program only.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "error.h"
#include "loopback_server.h"
#include "updater.h"

namespace mv::host::testing {

struct Fetched {
  bool started = false;
  std::optional<std::uint64_t> length;
  std::string body;
  int chunks = 0;
};

inline Fetched fetchAll(Transport& t, const std::string& url, TransferWatch& watch) {
  Fetched f;
  t.fetch(url, watch, [&](std::optional<std::uint64_t> l) { f.started = true, f.length = l; },
          [&](std::string_view c) { f.body.append(c), ++f.chunks; });
  return f;
}

inline Fetched fetchAll(Transport& t, const std::string& url, TransferLimits limits = {}) {
  TransferWatch watch(limits);
  return fetchAll(t, url, watch);
}

// Why a fetch failed, or "fetched".
inline std::string failureOf(Transport& t, const std::string& url, TransferLimits limits = {}) {
  try {
    fetchAll(t, url, limits);
  } catch (const Error& e) {
    return e.what();
  }
  return "fetched";
}

// A gzip member of stored blocks: a valid compressed answer without a compressor at hand.
inline std::string gzipStored(const std::string& data) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xffffffffu;
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xff);
  };
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  std::size_t at = 0;
  do {
    std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
    out += static_cast<char>(at + n == data.size() ? 1 : 0);  // the last block's flag, stored
    le(out, static_cast<std::uint32_t>(n), 2);
    le(out, static_cast<std::uint32_t>(~n & 0xffff), 2);
    out.append(data, at, n);
    at += n;
  } while (at < data.size());
  le(out, crc, 4);
  le(out, static_cast<std::uint32_t>(data.size()), 4);
  return out;
}

template <class Maker>
class TransportContract : public ::testing::Test {
 protected:
  static std::unique_ptr<Transport> make(bool allowLoopbackHttp = true) { return Maker::make(allowLoopbackHttp); }
};
TYPED_TEST_SUITE_P(TransportContract);

TYPED_TEST_P(TransportContract, FetchesInChunksWithAndWithoutAnnouncedLength) {
  LoopbackServer server;
  std::string big(300 * 1024, 'b');
  big[12345] = 'x';
  server.route("/with", {200, big, true});
  server.route("/without", {200, "streamed body", false});
  auto t = this->make();
  auto a = fetchAll(*t, server.url("/with"));
  EXPECT_TRUE(a.started);
  EXPECT_EQ(a.length, big.size());
  EXPECT_EQ(a.body, big);
  EXPECT_GT(a.chunks, 1);
  auto b = fetchAll(*t, server.url("/without"));
  EXPECT_TRUE(b.started);
  EXPECT_EQ(b.length, std::nullopt);
  EXPECT_EQ(b.body, "streamed body");
}

// Every transfer has an end: the length on the wire sets it, a compressed answer's too (whose
// body length the consumer is not told), and an answer without one gets the time of the
// limits' stand-in size.
TYPED_TEST_P(TransportContract, EveryAnswerGetsTheOverallDeadline) {
  LoopbackServer server;
  std::string body(3000, 'c');
  std::string packed = gzipStored(body);
  server.route("/plain", {200, std::string(250, 'p')});
  server.route("/compressed", {200, packed, true, 0, false, {"Content-Encoding: gzip"}});
  server.route("/unannounced", {200, body, false});
  struct Case {
    const char* path;
    std::optional<std::uint64_t> started;  // what the consumer is told
    std::uint64_t timedBytes;              // what the deadline is reckoned from
    std::string body;
  } cases[] = {
      {"/plain", 250, 250, std::string(250, 'p')},
      {"/compressed", std::nullopt, packed.size(), TypeParam::kDecodesCompressedAnswers ? body : packed},
      {"/unannounced", std::nullopt, 7000, body},
  };
  auto t = this->make();
  // A window far longer than the grace: only the overall deadline can come first.
  TransferLimits limits{1000, std::chrono::seconds(1000), std::chrono::seconds(5), 7000};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TransferWatch watch(limits);
    auto f = fetchAll(*t, server.url(c.path), watch);
    EXPECT_EQ(f.length, c.started);
    EXPECT_EQ(f.body, c.body);
    auto seconds = (c.timedBytes + 999) / 1000 + 5;
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(watch.deadline() - watch.start()).count(), seconds);
  }
}

TYPED_TEST_P(TransportContract, RefusalsAreClearErrors) {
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
    auto t = this->make(c.allowLoopback);
    auto why = failureOf(*t, c.url);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TYPED_TEST_P(TransportContract, GivesUpOnASlowOrSilentPeer) {
  LoopbackServer server;
  server.route("/drip", {200, std::string(10000, 'd'), true, 200});
  server.route("/silent", {200, "", true, 0, true});
  auto t = this->make();
  for (const char* path : {"/drip", "/silent"}) {
    SCOPED_TRACE(path);
    auto why = failureOf(*t, server.url(path), {100, std::chrono::seconds(1), std::chrono::seconds(1)});
    EXPECT_NE(why.find("too slow: less than 100 bytes/s over 1 s"), std::string::npos) << why;
  }
}

TYPED_TEST_P(TransportContract, EveryRedirectHopIsCheckedBeforeItIsFollowed) {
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
  auto t = this->make();
  EXPECT_EQ(fetchAll(*t, server.url("/near")).body, "final body");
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
    auto why = failureOf(*t, server.url(c.path));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_TRUE(elsewhere.requested().empty()) << elsewhere.requested()[0];
}

TYPED_TEST_P(TransportContract, AnErrorFromTheConsumerEndsTheTransfer) {
  LoopbackServer server;
  server.route("/big", {200, std::string(1 << 20, 'z')});
  auto t = this->make();
  std::size_t received = 0;
  TransferWatch watch(TransferLimits{});
  EXPECT_THROW(t->fetch(server.url("/big"), watch, [](auto) {},
                        [&](std::string_view c) {
                          received += c.size();
                          if (received > 1000) throw Error("too large");
                        }),
               Error);
  EXPECT_LT(received, 1u << 20);
}

REGISTER_TYPED_TEST_SUITE_P(TransportContract, FetchesInChunksWithAndWithoutAnnouncedLength,
                            EveryAnswerGetsTheOverallDeadline, RefusalsAreClearErrors, GivesUpOnASlowOrSilentPeer,
                            EveryRedirectHopIsCheckedBeforeItIsFollowed, AnErrorFromTheConsumerEndsTheTransfer);

}  // namespace mv::host::testing
