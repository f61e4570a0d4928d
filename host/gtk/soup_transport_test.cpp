// The updater's transport against a loopback HTTP server of the test's own, and the whole
// update path from the page: check, download with progress, verify, install.
#include "soup_transport.h"

#include <gtest/gtest.h>

#include "error.h"
#include "harness.h"
#include "loopback_server.h"
#include "test_support.h"

namespace mv::host::gtk {
namespace {

using namespace mv::host::testing;
using gtk::testing::runInPage;
using gtk::testing::TestHost;

struct Fetched {
  bool started = false;
  std::optional<std::uint64_t> length;
  std::string body;
};

Fetched fetchAll(SoupTransport& t, const std::string& url, TransferLimits limits = {}) {
  Fetched f;
  TransferWatch watch(limits);
  t.fetch(url, watch, [&](std::optional<std::uint64_t> l) { f.started = true; f.length = l; },
          [&](std::string_view c) { f.body.append(c); });
  return f;
}

TEST(SoupTransport, FetchesWithAndWithoutAnnouncedLength) {
  LoopbackServer server;
  std::string big(300 * 1024, 'b');
  big[12345] = 'x';
  server.route("/with", {200, big, true});
  server.route("/without", {200, "streamed body", false});
  SoupTransport t(true);
  auto a = fetchAll(t, server.url("/with"));
  EXPECT_TRUE(a.started);
  EXPECT_EQ(a.length, big.size());
  EXPECT_EQ(a.body, big);
  auto b = fetchAll(t, server.url("/without"));
  EXPECT_EQ(b.length, std::nullopt);
  EXPECT_EQ(b.body, "streamed body");
}

std::string gzipped(const std::string& data) {
  GZlibCompressor* gzip = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9);
  std::string out(data.size() + 1024, '\0');
  gsize read = 0, written = 0;
  GConverterResult r = g_converter_convert(G_CONVERTER(gzip), data.data(), data.size(), out.data(), out.size(),
                                           G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
  g_object_unref(gzip);
  if (r != G_CONVERTER_FINISHED) throw std::runtime_error("gzip failed");
  out.resize(written);
  return out;
}

// Every transfer has an end: the length on the wire sets it, a compressed answer's too, and an
// answer without one gets the time of the limits' stand-in size.
TEST(SoupTransport, EveryAnswerGetsTheOverallDeadline) {
  LoopbackServer server;
  std::string body(3000, 'c');
  std::string packed = gzipped(body);
  ASSERT_LT(packed.size(), 400u);
  server.route("/plain", {200, std::string(250, 'p')});
  server.route("/compressed", {200, packed, true, 0, false, {"Content-Encoding: gzip"}});
  server.route("/unannounced", {200, body, false});
  struct Case {
    const char* path;
    std::optional<std::uint64_t> started;  // what the consumer is told
    std::uint64_t timedBytes;              // what the deadline is reckoned from
    std::size_t bodySize;
  } cases[] = {
      {"/plain", 250, 250, 250},
      {"/compressed", std::nullopt, packed.size(), body.size()},
      {"/unannounced", std::nullopt, 700, body.size()},
  };
  SoupTransport t(true);
  // A window far longer than the grace: only the overall deadline can come first.
  TransferLimits limits{100, std::chrono::seconds(1000), std::chrono::seconds(5), 700};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Fetched f;
    TransferWatch watch(limits);
    t.fetch(server.url(c.path), watch, [&](std::optional<std::uint64_t> l) { f.length = l; },
            [&](std::string_view chunk) { f.body.append(chunk); });
    EXPECT_EQ(f.length, c.started);
    EXPECT_EQ(f.body.size(), c.bodySize);
    auto seconds = (c.timedBytes + 99) / 100 + 5;
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(watch.deadline() - watch.start()).count(), seconds);
  }
}

TEST(SoupTransport, RefusalsAreClearErrors) {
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
    SoupTransport t(c.allowLoopback);
    try {
      fetchAll(t, c.url);
      ADD_FAILURE() << "fetched";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(SoupTransport, GivesUpOnASlowOrSilentPeer) {
  LoopbackServer server;
  server.route("/drip", {200, std::string(10000, 'd'), true, 200});
  server.route("/silent", {200, "", true, 0, true});
  SoupTransport t(true);
  for (const char* path : {"/drip", "/silent"}) {
    SCOPED_TRACE(path);
    try {
      fetchAll(t, server.url(path), {100, std::chrono::seconds(1), std::chrono::seconds(1)});
      ADD_FAILURE() << "fetched";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("too slow: less than 100 bytes/s over 1 s"), std::string::npos) << e.what();
    }
  }
}

TEST(SoupTransport, EveryRedirectHopIsCheckedBeforeItIsFollowed) {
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
  SoupTransport t(true);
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
    try {
      fetchAll(t, server.url(c.path));
      ADD_FAILURE() << "fetched";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(elsewhere.requested().empty()) << elsewhere.requested()[0];
}

TEST(SoupTransport, AnErrorFromTheConsumerEndsTheTransfer) {
  LoopbackServer server;
  server.route("/big", {200, std::string(1 << 20, 'z')});
  SoupTransport t(true);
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

// A release 0.1.15 on a loopback release host, signed by a key of the test's own, and an
// updater for an installed 0.1.14 that the page reaches through the shared shell.
class UpdaterEndToEnd : public ::testing::Test {
 protected:
  TempDir dir;
  MinisignKey key = makeMinisignKey(dir.path(), "release");
  LoopbackServer server;
  SoupTransport transport{true};
  std::filesystem::path exe = dir / "bin/marvolt";
  TestHost& host = TestHost::get();

  // Signs `package` and serves the manifest for it; the package itself is routed by the test.
  void publish(const std::string& package, const nlohmann::json& extra = nlohmann::json::object()) {
    writeFile(dir / "marvolt-0.1.15", package);
    std::string signature =
        minisignSign(key, dir / "marvolt-0.1.15", "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15");
    nlohmann::json manifest = {
        {"version", "0.1.15"},
        {"platforms", {{"linux-x86_64", {{"url", server.url("/download/marvolt-0.1.15")}, {"signature", signature}}}}}};
    manifest.update(extra);
    server.route("/download/latest.json", {200, manifest.dump()});
    writeFile(exe, "\x7f" "ELF 0.1.14");
  }
  UpdaterSettings settings() {
    UpdaterSettings s;
    s.manifestUrl = server.url("/download/latest.json");
    s.publicKey = key.publicKeyBase64();
    s.currentVersion = "0.1.14";
    s.allowLoopbackHttp = true;
    s.executable = exe;
    return s;
  }
  void attach(Updater& updater) {
    host.shell->services().updater = &updater;
    host.reload();
  }
  void TearDown() override { host.shell->services().updater = nullptr; }
};

TEST_F(UpdaterEndToEnd, PageChecksDownloadsVerifiesAndInstalls) {
  std::string package = std::string("\x7f" "ELF") + std::string(200 * 1024, 'p');
  publish(package, {{"notes", "Better queue"}, {"pub_date", "2026-12-01T10:00:00Z"}});
  server.route("/download/marvolt-0.1.15", {200, package});
  Updater updater(settings(), transport);
  attach(updater);
  auto r = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    const update = await updater.check();
    const events = [];
    const done = await updater.downloadAndInstall(update, (e) => events.push(e));
    let again = '';
    try { await updater.downloadAndInstall(update, () => {}); } catch (e) { again = e.message; }
    return [update, done, events[0], events[events.length - 1],
            events.filter((e) => e.event === 'Progress').reduce((n, e) => n + e.chunkLength, 0), again];
  )JS");
  EXPECT_EQ(r[0]["version"], "0.1.15");
  EXPECT_EQ(r[0]["body"], "Better queue");
  EXPECT_EQ(r[0]["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(r[1], nullptr);
  EXPECT_EQ(r[2], (nlohmann::json{{"event", "Started"}, {"contentLength", package.size()}}));
  EXPECT_EQ(r[3], (nlohmann::json{{"event", "Finished"}}));
  EXPECT_EQ(r[4], package.size());
  EXPECT_NE(r[5].get<std::string>().find("check for updates again"), std::string::npos);
  EXPECT_EQ(readFile(exe), package);
  EXPECT_EQ(readFile(dir / "bin/marvolt.previous"), "\x7f" "ELF 0.1.14");
}

TEST_F(UpdaterEndToEnd, PageCanTryAgainAfterADownloadStalled) {
  std::string package = std::string("\x7f" "ELF") + std::string(4096, 'p');
  publish(package);
  server.route("/download/marvolt-0.1.15", {200, package, true, 0, /*silent=*/true});
  auto s = settings();
  s.limits = {100, std::chrono::seconds(1), std::chrono::seconds(1)};
  Updater updater(s, transport);
  attach(updater);
  auto first = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    window.__update = await updater.check();
    try { await updater.downloadAndInstall(window.__update, () => {}); return 'installed'; }
    catch (e) { return e.message; }
  )JS");
  server.route("/download/marvolt-0.1.15", {200, package});
  auto second = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    try { return await updater.downloadAndInstall(window.__update, () => {}); } catch (e) { return e.message; }
  )JS");
  EXPECT_NE(first.get<std::string>().find("too slow"), std::string::npos) << first;
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(readFile(exe), package);
}

TEST_F(UpdaterEndToEnd, PageSeesATamperedPackageRefused) {
  std::string package = std::string("\x7f" "ELF") + std::string(4096, 'p');
  publish(package);
  package[100] = 'X';
  server.route("/download/marvolt-0.1.15", {200, package});
  Updater updater(settings(), transport);
  attach(updater);
  auto r = runInPage(host.view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    const update = await updater.check();
    try { await updater.downloadAndInstall(update, () => {}); return [update.body, 'installed']; }
    catch (e) { return [update.body, e.message]; }
  )JS");
  EXPECT_EQ(r[0], nullptr);
  EXPECT_NE(r[1].get<std::string>().find("does not match the downloaded package"), std::string::npos) << r[1];
  EXPECT_EQ(readFile(exe), "\x7f" "ELF 0.1.14");
}

}  // namespace
}  // namespace mv::host::gtk
