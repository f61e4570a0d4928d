// The update path without a page, as the Windows host runs it, against the sandbox's release
// host that update_test.sh starts: the next release's installer, signed by a key of the test's
// own, downloaded, verified, staged beside the installed program and run in passive mode; then
// the new version is in place and the old program gone. A second manifest names a tampered copy.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>

#include "error.h"
#include "install_plan.h"
#include "installer_launch.h"
#include "marvolt/identity.h"
#include "test_support.h"
#include "updater.h"
#include "winhttp_transport.h"

namespace mv::host::win {
namespace {

using namespace mv::host::testing;

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Marvolt";

std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  std::filesystem::path p = path;
  CoTaskMemFree(path);
  return p;
}
std::filesystem::path installDir() { return knownFolder(FOLDERID_LocalAppData) / L"Programs" / L"Marvolt"; }

// What update_test.sh says about the release it serves.
std::string given(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) throw std::runtime_error(std::string(name) + " is not set: run this through update_test.sh");
  return v;
}

std::wstring installedVersion() {
  wchar_t value[64];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"DisplayVersion", RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return L"";
  return value;
}

// Nothing of an earlier install left: program folder, uninstall entry, shortcut.
void forgetInstall() {
  std::error_code ec;
  std::filesystem::remove_all(installDir(), ec);
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  std::filesystem::remove(knownFolder(FOLDERID_Programs) / L"Marvolt.lnk", ec);
}

class UpdaterEndToEnd : public ::testing::Test {
 protected:
  std::filesystem::path exe = installDir() / L"marvolt.exe";
  const std::string oldProgram = "MZ the installed version, to be replaced";

  void SetUp() override {
    forgetInstall();
    writeFile(exe, oldProgram);
  }
  void TearDown() override { forgetInstall(); }

  UpdaterSettings settings(const std::string& manifest) {
    UpdaterSettings s;
    s.manifestUrl = given("MV_RELEASE_BASE") + "/" + manifest;
    s.publicKey = given("MV_RELEASE_KEY");
    s.currentVersion = mv::identity::kVersion;
    s.allowLoopbackHttp = true;
    s.executable = exe;
    return s;
  }
};

TEST_F(UpdaterEndToEnd, DownloadsVerifiesAndRunsTheInstallerPassively) {
  WinHttpTransport transport(true);
  Updater updater(settings("latest.json"), transport);
  EXPECT_EQ(updater.settings().target, "windows-x86_64");
  auto offer = updater.check();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, given("MV_RELEASE_VERSION"));
  std::vector<std::string> events;
  updater.downloadAndInstall(offer->rid, [&](const nlohmann::json& e) { events.push_back(e["event"]); });
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "Finished");
  auto staged = planInstall(exe).staged;
  ASSERT_TRUE(std::filesystem::exists(staged));
  EXPECT_EQ(readFile(exe), oldProgram);  // nothing replaced before this instance ends

  HANDLE installer = startStagedInstaller(staged, false);
  ASSERT_EQ(WaitForSingleObject(installer, 120000), WAIT_OBJECT_0);
  CloseHandle(installer);
  // The installed files say whether the update took, never the installer's exit code.
  EXPECT_EQ(readFile(exe), readFile(MV_APP_EXE));
  EXPECT_EQ(installedVersion(), widen(given("MV_RELEASE_VERSION")));
}

TEST_F(UpdaterEndToEnd, RefusesATamperedInstallerAndKeepsTheOldProgram) {
  WinHttpTransport transport(true);
  Updater updater(settings("tampered.json"), transport);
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
  EXPECT_EQ(installedVersion(), L"");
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
