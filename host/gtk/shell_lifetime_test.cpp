// A shell of its own (on a scheme of its own, beside the shared one) that is destroyed while a
// page call still runs on a worker thread.
#include "shell.h"

#include <gtest/gtest.h>

#include <atomic>

#include "embedded_assets.h"
#include "harness.h"
#include "test_support.h"

namespace mv::host::gtk {
namespace {

using namespace mv::host::testing;
using gtk::testing::pumpFor;
using gtk::testing::pumpUntil;
using gtk::testing::runInPage;

constexpr const char* kManifestUrl = "https://release.example/download/latest.json";

// Serves the manifest; the package arrives one byte at a time and then not at all, until the
// transfer is given up.
class HoldingTransport : public Transport {
 public:
  std::string manifest;
  std::atomic<bool> holding{false}, returned{false};

  void fetch(const std::string& url, TransferWatch& watch,
             const std::function<void(std::optional<std::uint64_t>)>& onStart,
             const std::function<void(std::string_view)>& onChunk) override {
    returned = false;
    struct Returned {
      std::atomic<bool>& flag;
      ~Returned() { flag = true; }
    } mark{returned};
    if (url == kManifestUrl) {
      watch.started(manifest.size());
      onStart(manifest.size());
      watch.received(manifest.size(), TransferWatch::Clock::now());
      onChunk(manifest);
      return;
    }
    watch.started(1000);
    onStart(1000);
    watch.received(1, TransferWatch::Clock::now());
    onChunk("\x7f");
    holding = true;
    watch.waitForExpiry();
    watch.check(TransferWatch::Clock::now());
  }
};

TEST(ShellLifetime, PageCallsEndBeforeTheShellIsGone) {
  TempDir dir;
  auto key = makeMinisignKey(dir.path(), "release");
  writeFile(dir / "marvolt-0.1.15", "\x7f" "ELF");
  HoldingTransport transport;
  transport.manifest = nlohmann::json{
      {"version", "0.1.15"},
      {"platforms",
       {{"linux-x86_64",
         {{"url", "https://release.example/download/marvolt-0.1.15"},
          {"signature", minisignSign(key, dir / "marvolt-0.1.15", "file:marvolt-0.1.15\tversion:0.1.15")}}}}}}
                           .dump();
  UpdaterSettings settings;
  settings.manifestUrl = kManifestUrl;
  settings.publicKey = key.publicKeyBase64();
  settings.currentVersion = "0.1.14";
  settings.executable = dir / "bin/marvolt";
  Updater updater(settings, transport);

  static const AssetTable table(embedded::assets());
  ShellOptions options;
  options.scheme = "marvolt-lifetime";
  options.appOrigin = "marvolt-lifetime://app";
  options.startUrl = "marvolt-lifetime://app/index.html";
  options.version = "0.1.14";
  options.assets = &table;
  for (const auto& m : embedded::hostModules()) options.hostModules[m.name] = m.path;
  ShellServices services;
  services.updater = &updater;
  auto shell = std::make_unique<Shell>(nullptr, options, services);
  bool loaded = false;
  g_signal_connect(shell->view(), "load-changed", G_CALLBACK((+[](WebKitWebView*, WebKitLoadEvent e, gpointer p) {
                     if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(p) = true;
                   })),
                   &loaded);
  shell->load();
  ASSERT_TRUE(pumpUntil([&] { return loaded; }, 30000));
  g_signal_handlers_disconnect_by_data(shell->view(), &loaded);

  runInPage(shell->view(), R"JS(
    const updater = await import(window.__MARVOLT_HOST__.modules.updater);
    const update = await updater.check();
    updater.downloadAndInstall(update, () => {}).catch(() => {});
    return null;
  )JS");
  ASSERT_TRUE(pumpUntil([&] { return transport.holding.load(); }));

  shell.reset();
  EXPECT_TRUE(transport.returned) << "a worker still runs for a shell that is gone";
  // Whatever the workers left for the main loop finds no shell and does nothing.
  pumpFor(300);
}

}  // namespace
}  // namespace mv::host::gtk
