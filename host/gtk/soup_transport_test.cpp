// The updater's libsoup transport against a loopback HTTP server of the test's own (the
// contract every transport keeps), and the whole update path from the page: check, download
// with progress, verify, install.
#include "soup_transport.h"

#include <gtest/gtest.h>

#include "error.h"
#include "harness.h"
#include "test_support.h"
#include "transport_contract_tests.h"

namespace mv::host::gtk {
namespace {

using namespace mv::host::testing;
using gtk::testing::runInPage;
using gtk::testing::TestHost;

// The type argument for the shared contract suite below, carrying what is particular to this
// transport: a constant and a factory.
struct SoupMaker {
  static constexpr bool kDecodesCompressedAnswers = true;
  static std::unique_ptr<Transport> make(bool allowLoopbackHttp) {
    return std::make_unique<SoupTransport>(allowLoopbackHttp);
  }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Soup, TransportContract, ::testing::Types<SoupMaker>);

// A release 0.1.15 on a loopback release host, signed by a key of the test's own, and an
// updater for an installed 0.1.14 that the page reaches through the shared shell.
class UpdaterEndToEnd : public ::testing::Test {
 protected:
  // Declaration order matters: the key is made from dir's path and exe lies under dir, so dir has
  // to be constructed before both.
  TempDir dir;
  MinisignKey key = makeMinisignKey(dir.path(), "release");
  LoopbackServer server;
  SoupTransport transport{true};
  std::filesystem::path exe = dir / "bin/marvolt";
  // Shared by the whole process and longer-lived than the fixture, so whatever a test hangs on it
  // must be taken off again in TearDown().
  TestHost& host = TestHost::get();

  // Signs `package` and serves the manifest for it; the package itself is routed by the test.
  void publish(const std::string& package, const nlohmann::json& extra = nlohmann::json::object()) {
    writeFile(dir / "marvolt-0.1.15", package);
    // The signature covers the bytes just written to disk. A test that later serves other bytes
    // under the same address therefore serves a package that no longer matches.
    std::string signature =
        minisignSign(key, dir / "marvolt-0.1.15", "timestamp:1\tfile:marvolt-0.1.15\tversion:0.1.15");
    nlohmann::json manifest = {
        {"version", "0.1.15"},
        {"platforms", {{"linux-x86_64", {{"url", server.url("/download/marvolt-0.1.15")}, {"signature", signature}}}}}};
    // Merges top-level keys: new ones such as notes are added, and one already present, such as
    // version, would be replaced.
    manifest.update(extra);
    server.route("/download/latest.json", {200, manifest.dump()});
    // The literal is split because E is a hexadecimal digit: written in one piece, the escape
    // would swallow it and read \x7fE.
    writeFile(exe, "\x7f" "ELF 0.1.14");
  }
  // Returns a fresh value, so a test can adjust its copy, for example the limits, before it builds
  // the updater.
  UpdaterSettings settings() {
    UpdaterSettings s;
    s.manifestUrl = server.url("/download/latest.json");
    s.publicKey = key.publicKeyBase64();
    s.currentVersion = "0.1.14";
    s.allowLoopbackHttp = true;
    s.executable = exe;
    return s;
  }
  // The services hold a plain pointer to the test's local updater. The reload then gives the test
  // a new document, with no script state from an earlier test.
  void attach(Updater& updater) {
    host.shell->services().updater = &updater;
    host.reload();
  }
  // The test body's updater is already destroyed at this point, so the shared shell must drop its
  // address before another test pumps the loop.
  void TearDown() override { host.shell->services().updater = nullptr; }
};

TEST_F(UpdaterEndToEnd, PageChecksDownloadsVerifiesAndInstalls) {
  // 4 + 200 * 1024 = 204804 bytes, the number expected both as contentLength and as the sum of the
  // progress chunks.
  std::string package = std::string("\x7f" "ELF") + std::string(200 * 1024, 'p');
  publish(package, {{"notes", "Better queue"}, {"pub_date", "2026-12-01T10:00:00Z"}});
  server.route("/download/marvolt-0.1.15", {200, package});
  Updater updater(settings(), transport);
  attach(updater);
  // The second install of the same update has to fail, since a successful install uses the offer
  // up. The array's positions are what r[0] to r[5] check.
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
  // Short limits make the silent route fail well inside the 20 seconds that runInPage() waits.
  s.limits = {100, std::chrono::seconds(1), std::chrono::seconds(1)};
  Updater updater(s, transport);
  attach(updater);
  // The update is kept on window because the page is not reloaded between the two scripts: the
  // second one retries the same offer without a new check.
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
  // Null means the script returned without an error message, so a failed download, unlike a
  // finished install, leaves the offer usable.
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(readFile(exe), package);
}

TEST_F(UpdaterEndToEnd, PageSeesATamperedPackageRefused) {
  std::string package = std::string("\x7f" "ELF") + std::string(4096, 'p');
  // Signed before the byte is changed: the served package keeps its length of 4100 bytes, so its
  // size cannot give the change away.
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
  // The manifest was published without notes, and a missing body arrives as null.
  EXPECT_EQ(r[0], nullptr);
  EXPECT_NE(r[1].get<std::string>().find("does not match the downloaded package"), std::string::npos) << r[1];
  EXPECT_EQ(readFile(exe), "\x7f" "ELF 0.1.14");
}

}  // namespace
}  // namespace mv::host::gtk
