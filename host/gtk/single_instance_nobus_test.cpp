// Single instance without a session bus: the lock and socket in the runtime folder.
#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <marvolt/host_settings.h>

#include "harness.h"

#include <cstring>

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
  // Only the user reaches the lock and the socket, in a folder only the user can enter.
  auto mode = [](const std::filesystem::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000u;
  };
  EXPECT_EQ(mode(guard.lockPath()), 0600u);
  EXPECT_EQ(mode(guard.socketPath()), 0600u);
  EXPECT_EQ(mode(guard.lockPath().parent_path()), 0700u);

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

int unixSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

sockaddr_un addressOf(const std::filesystem::path& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  return a;
}

int connectTo(const std::filesystem::path& path) {
  int fd = unixSocket();
  auto a = addressOf(path);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A hand-over on a thread of its own while this thread runs the main loop (the first instance
// in these tests lives in this process). `unblock` runs if it has not returned in time, so a
// hung hand-over fails the test instead of hanging it.
struct HandOverRun {
  std::atomic<bool> done{false};
  bool result = false;
  std::thread thread;
  HandOverRun(const RuntimeDirGuard& guard, int timeoutMs)
      : thread([this, &guard, timeoutMs] {
          result = guard.handOver({{"marvolt"}, "/"}, timeoutMs);
          done = true;
        }) {}
  bool finishes(int withinMs, const std::function<void()>& unblock) {
    bool finished = pumpUntil([this] { return done.load(); }, withinMs);
    if (!finished) {
      unblock();
      pumpUntil([this] { return done.load(); }, 10000);
    }
    thread.join();
    return finished;
  }
};

TEST(SingleInstanceNoBus, HandOverGivesUpWhenTheFirstNeverAcknowledges) {
  RuntimeDirGuard guard("gg.marvolt.Mute");
  // Something listens on the socket but never answers.
  ::unlink(guard.socketPath().c_str());
  int listener = unixSocket();
  auto a = addressOf(guard.socketPath());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  HandOverRun run(guard, 500);
  EXPECT_TRUE(run.finishes(15000, [&] {
    ::close(listener);
    listener = -1;
  }));
  EXPECT_FALSE(run.result);
  if (listener >= 0) ::close(listener);
  ::unlink(guard.socketPath().c_str());
}

TEST(SingleInstanceNoBus, IdleConnectionsDoNotStopTheHandOver) {
  RuntimeDirGuard guard("gg.marvolt.Busy");
  std::vector<Handover> handovers;
  ASSERT_TRUE(guard.acquire([&](const Handover& h) { handovers.push_back(h); }));
  // More silent connections than the first instance has threads for them.
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(connectTo(guard.socketPath()));
  for (int fd : idle) ASSERT_GE(fd, 0);
  HandOverRun run(guard, 10000);
  EXPECT_TRUE(run.finishes(20000, [&] {
    for (int fd : idle) ::shutdown(fd, SHUT_RDWR);
  }));
  EXPECT_TRUE(run.result);
  EXPECT_TRUE(pumpUntil([&] { return !handovers.empty(); }, 2000));
  for (int fd : idle) ::close(fd);
}

TEST(SingleInstanceNoBus, AnOversizedHandOverIsCutOffWhileItIsRead) {
  RuntimeDirGuard guard("gg.marvolt.Flood");
  std::vector<Handover> handovers;
  ASSERT_TRUE(guard.acquire([&](const Handover& h) { handovers.push_back(h); }));
  int fd = connectTo(guard.socketPath());
  ASSERT_GE(fd, 0);
  // A line that never ends: the first instance must stop reading long before it is all sent.
  std::atomic<std::size_t> sent{0};
  std::atomic<bool> refused{false}, finished{false};
  std::thread writer([&] {
    std::string chunk(64 * 1024, '[');
    while (sent < (64u << 20)) {
      ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) {
        refused = true;
        break;
      }
      sent += static_cast<std::size_t>(n);
    }
    finished = true;
  });
  if (!pumpUntil([&] { return finished.load(); }, 20000)) ::shutdown(fd, SHUT_RDWR);
  writer.join();
  EXPECT_TRUE(refused) << sent << " bytes were taken";
  ::close(fd);
  pumpFor(100);
  EXPECT_TRUE(handovers.empty());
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
