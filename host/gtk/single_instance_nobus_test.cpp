// Single instance without a session bus: the lock and socket in the runtime folder.
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include <marvolt/host_settings.h>

#include "harness.h"

namespace mv::host::gtk {
namespace {

using namespace testing;

TEST(SingleInstanceNoBus, SecondStartHandsOverAndExitsZero) {
  ASSERT_FALSE(sessionBusReachable());
  TestHost& host = TestHost::get();
  host.reload();
  gtk_widget_hide(GTK_WIDGET(host.shell->window()));

  RuntimeDirGuard guard(settings::kAppId);
  // A socket file left by a crashed instance does not stop the next one.
  { std::ofstream(guard.socketPath()) << "stale"; }
  std::vector<Handover> handovers;
  ASSERT_TRUE(guard.acquire([&](const Handover& h) {
    handovers.push_back(h);
    host.shell->raise();
  }));
  EXPECT_EQ(guard.lockPath().parent_path(), g_get_user_runtime_dir());

  auto second = spawn({MV_MARVOLT_EXE, "--from-second", "two words"}, "/tmp");
  ASSERT_TRUE(second->waitExit(20000)) << second->stderrText();
  EXPECT_EQ(second->status, 0) << second->stderrText();
  ASSERT_TRUE(pumpUntil([&] { return !handovers.empty(); }, 5000));
  EXPECT_EQ(handovers[0].argv, (std::vector<std::string>{MV_MARVOLT_EXE, "--from-second", "two words"}));
  EXPECT_EQ(handovers[0].cwd, "/tmp");
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(host.shell->window())));

  // A second guard, even in this process, does not get the lock.
  RuntimeDirGuard other(settings::kAppId);
  EXPECT_FALSE(other.acquire([](const Handover&) {}));
}

TEST(SingleInstanceNoBus, HandOverGivesUpWhenTheLockHolderDoesNotAnswer) {
  RuntimeDirGuard guard("gg.marvolt.Silent");
  int fd = ::open(guard.lockPath().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(guard.acquire([](const Handover&) {}));
  EXPECT_FALSE(guard.handOver({{"x"}, "/"}, 300));
  ::close(fd);
  EXPECT_TRUE(guard.acquire([](const Handover&) {}));
}

TEST(SingleInstanceNoBus, RunningHostRaisesItselfForASecondStart) {
  auto first = spawn({MV_MARVOLT_EXE}, "/");
  std::string sock = std::string(g_get_user_runtime_dir()) + "/" + settings::kAppId + ".sock";
  ASSERT_TRUE(pumpUntil([&] { return first->exited || g_file_test(sock.c_str(), G_FILE_TEST_EXISTS); }, 20000));
  ASSERT_FALSE(first->exited) << first->stderrText();
  expectSecondStartRaises(*first, MV_MARVOLT_EXE);
}

}  // namespace
}  // namespace mv::host::gtk
