// The update path without a page, as the Windows host runs it: a release 0.1.15 on a loopback
// release host, its installer signed by a key of the test's own, downloaded, verified, staged
// beside the installed program and run in passive mode; then the new program is in place.
#include <gtest/gtest.h>
#include <shlobj.h>

#include "error.h"
#include "install_plan.h"
#include "installer_launch.h"
#include "loopback_server.h"
#include "test_support.h"
#include "updater.h"
#include "winhttp_transport.h"

namespace mv::host::win {
namespace {

using namespace mv::host::testing;
using mv::host::testing::LoopbackServer;

std::filesystem::path installDir() {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path);
  std::filesystem::path p = path;
  CoTaskMemFree(path);
  return p / L"Programs" / L"Marvolt";
}

class UpdaterEndToEnd : public ::testing::Test {
 protected:
  TempDir dir;
  MinisignKey key = makeMinisignKey(dir.path(), "release");
  LoopbackServer server;
  WinHttpTransport transport{true};
  std::filesystem::path exe = installDir() / L"marvolt.exe";
  const std::string setup = readFile(MV_SETUP_EXE);
  const std::string oldProgram = "MZ the installed 0.1.14, to be replaced";

  void SetUp() override {
    std::filesystem::remove_all(installDir());
    writeFile(exe, oldProgram);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(installDir(), ec);
  }

  // Serves the manifest with a windows-x86_64 entry and `package` under the installer's name,
  // signed as the release's own file.
  void publish(std::string package) {
    const std::string name = "Marvolt-0.1.15-setup.exe";
    writeFile(dir / name, setup);
    std::string signature = minisignSign(key, dir / name, "timestamp:1\tfile:" + name + "\tversion:0.1.15");
    nlohmann::json manifest = {
        {"version", "0.1.15"},
        {"platforms",
         {{"linux-x86_64", {{"url", server.url("/download/marvolt-0.1.15")}, {"signature", signature}}},
          {"windows-x86_64", {{"url", server.url("/download/" + name)}, {"signature", signature}}}}}};
    server.route("/download/latest.json", {200, manifest.dump()});
    server.route("/download/" + name, {200, std::move(package)});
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
};

TEST_F(UpdaterEndToEnd, DownloadsVerifiesAndRunsTheInstallerPassively) {
  publish(setup);
  Updater updater(settings(), transport);
  EXPECT_EQ(updater.settings().target, "windows-x86_64");
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.1.15");
  std::vector<std::string> events;
  updater.downloadAndInstall(offer->rid, [&](const nlohmann::json& e) { events.push_back(e["event"]); });
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "Finished");
  auto staged = planInstall(exe).staged;
  EXPECT_EQ(readFile(staged), setup);
  EXPECT_EQ(readFile(exe), oldProgram);  // nothing replaced before this instance ends

  HANDLE installer = startStagedInstaller(staged, false);
  ASSERT_EQ(WaitForSingleObject(installer, 120000), WAIT_OBJECT_0);
  CloseHandle(installer);
  // The program itself says whether the update took, never the installer's exit code.
  EXPECT_EQ(readFile(exe), readFile(MV_APP_EXE));
  EXPECT_NE(readFile(exe), oldProgram);
}

TEST_F(UpdaterEndToEnd, RefusesATamperedInstallerAndKeepsTheOldProgram) {
  std::string tampered = setup;
  tampered[tampered.size() / 2] ^= 0x20;
  publish(tampered);
  Updater updater(settings(), transport);
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  try {
    updater.downloadAndInstall(offer->rid, [](const nlohmann::json&) {});
    ADD_FAILURE() << "installed";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("does not match the downloaded package"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(planInstall(exe).staged));
  EXPECT_EQ(readFile(exe), oldProgram);
}

TEST(InstallPlanWindows, StagesTheInstallerBesideTheProgramAndChecksForAWindowsImage) {
  auto plan = planInstall(L"C:\\Users\\u\\AppData\\Local\\Programs\\Marvolt\\marvolt.exe");
  EXPECT_EQ(plan.staged.filename(), L"marvolt-update-setup.exe");
  EXPECT_EQ(plan.staged.parent_path(), plan.target.parent_path());
  std::string pe(0x80, '\0');
  pe[0] = 'M', pe[1] = 'Z', pe[0x3c] = 0x40;
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"a PE image", pe, true},
      {"an ELF executable", std::string("\x7f" "ELF") + std::string(100, '\0'), false},
      {"MZ without a PE header", "MZ" + std::string(100, '\0'), false},
      {"a PE offset past the end", [&] { auto b = pe; b[0x3c] = 0x7e; return b; }(), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlatformExecutable(c.bytes), c.ok) << c.name;
  TempDir dir;
  auto target = dir / "marvolt.exe";
  writeFile(target, "old");
  EXPECT_THROW(installExecutable(planInstall(target), "MZ not really"), Error);
  installExecutable(planInstall(target), pe);
  EXPECT_EQ(readFile(planInstall(target).staged), pe);
  EXPECT_EQ(readFile(target), "old");
}

}  // namespace
}  // namespace mv::host::win
