// Two real processes: this program starts itself as the second instance.
#include "single_instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "relaunch.h"
#include "win_text.h"

namespace mv::host::win {
namespace {

// A fresh identifier for each test keeps its mutex and window apart from those of other tests and
// runs.
std::string uniqueAppId() {
  std::random_device rd;
  return "test.marvolt.Instance" + std::to_string(rd()) + std::to_string(rd());
}

std::filesystem::path self() {
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return buf;
}

// Starts this program in the given role and pumps this thread's messages until it ends.
DWORD runRole(const std::string& role, const std::string& appId, const std::string& extra = "x y") {
  // The child sees argv as program, --role, role, appId, extra, so extra arrives as args[4] in the
  // hand-over.
  std::wstring line = commandLineOf({self().string(), "--role", role, appId, extra});
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // The codes 9999, 9998 and 9997 stand for not started, timed out and exit code unreadable, well
  // clear of the 0 to 3 that main() returns for a role.
  if (!CreateProcessW(self().wstring().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 9999;
  CloseHandle(pi.hThread);
  for (;;) {
    // The child sends its hand-over to a window of this thread, so a plain wait on the process
    // would leave it unanswered. A message ends the wait with WAIT_OBJECT_0 + 1 and falls through
    // to the pump; the 20 seconds then start again.
    DWORD w = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 20000, QS_ALLINPUT);
    if (w == WAIT_OBJECT_0) break;
    if (w == WAIT_TIMEOUT) {
      TerminateProcess(pi.hProcess, 9998);
      break;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DWORD code = 9997;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(SingleInstance, SecondStartHandsOverAndExitsZero) {
  auto appId = uniqueAppId();
  std::optional<HandOver> got;
  auto first = SingleInstance::acquire(appId, {}, [&](const HandOver& h) { got = h; });
  ASSERT_TRUE(first);
  EXPECT_EQ(runRole("second", appId, "arg with \"quotes\" and spaces"), 0u);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->args.size(), 5u);
  EXPECT_EQ(got->args[4], "arg with \"quotes\" and spaces");
  // CreateProcessW was given no directory, so the child inherits this one.
  EXPECT_EQ(got->cwd, std::filesystem::current_path().string());
}

TEST(SingleInstance, LockIsFreedWhenItsOwnerEnds) {
  auto appId = uniqueAppId();
  // A process that takes the lock and ends: the next start is the first again.
  EXPECT_EQ(runRole("first-then-exit", appId), 1u);
  std::optional<HandOver> got;
  auto again = SingleInstance::acquire(appId, {}, [&](const HandOver& h) { got = h; });
  EXPECT_TRUE(again);
  // Shows that the new owner has a working window too, not just the lock.
  EXPECT_EQ(runRole("second", appId), 0u);
  EXPECT_TRUE(got);
}

TEST(SingleInstance, RefusesMalformedHandOvers) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
  } cases[] = {
      {"well formed", R"({"args":["a","b"],"cwd":"C:\\x"})", true},
      {"not JSON", "args=a", false},
      {"args not a list", R"({"args":"a","cwd":""})", false},
      {"an argument not text", R"({"args":[1],"cwd":""})", false},
      {"no cwd", R"({"args":[]})", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SingleInstance::decode(c.body.data(), c.body.size()).has_value(), c.ok);
  }
  // The encoded temporaries live until decode() returns, and it copies the text, so h does not
  // point into them.
  auto h = SingleInstance::decode(SingleInstance::encode({{"a", "é"}, "C:\\w"}).data(),
                                  SingleInstance::encode({{"a", "é"}, "C:\\w"}).size());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->args, (std::vector<std::string>{"a", "é"}));
}

}  // namespace
}  // namespace mv::host::win

int main(int argc, char** argv) {
  using namespace mv::host::win;
  // Checked before GoogleTest starts, so a child process plays its role and never runs the tests.
  if (argc >= 4 && std::string(argv[1]) == "--role") {
    std::string role = argv[2], appId = argv[3];
    HandOver me;
    for (int i = 0; i < argc; ++i) me.args.push_back(argv[i]);
    me.cwd = std::filesystem::current_path().string();
    auto guard = SingleInstance::acquire(appId, me, nullptr);
    if (role == "second") return guard ? 2 : 0;  // it must not become the first
    // 1 means it took the lock, 3 that another instance held it; the guard's destructor frees the
    // lock as main() returns.
    return guard ? 1 : 3;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
