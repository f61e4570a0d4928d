/*
 * Runs small shell scripts as the started program to check how a start is judged and what a
 * rollback leaves behind. Each script plays one kind of child: it writes to the channel named in
 * the environment, exits, kills itself or merely sleeps. The rollback tests lay out a current and
 * a previous executable in a temporary directory and inspect the files afterwards.
 */
#include "relaunch.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "error.h"
#include "test_support.h"

namespace mv::host {
namespace {

using namespace mv::host::testing;
using std::chrono::milliseconds;

std::filesystem::path script(const TempDir& dir, const std::string& name, const std::string& body) {
  auto p = dir / name;
  writeFile(p, "#!/bin/sh\n" + body + "\n");
  ::chmod(p.c_str(), 0755);
  return p;
}

// Ends and collects a child that startAndWatch left running. The pid check matters because kill
// with -1 or 0 would signal many processes, not one.
void reap(const StartResult& r) {
  if (r.exitStatus || r.pid <= 0) return;
  ::kill(r.pid, SIGKILL);
  ::waitpid(r.pid, nullptr, 0);
}

TEST(Relaunch, TellsAStartedWindowFromAFailedStart) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string body;
    bool ready;
    std::optional<int> status;
    bool failed;
  } cases[] = {
      {"says its window is up", "printf r >&\"$MARVOLT_READY_FD\"; sleep 5", true, std::nullopt, false},
      {"exits with an error", "exit 3", false, 3, true},
      {"is killed", "kill -SEGV $$", false, 128 + SIGSEGV, true},
      {"exits quietly (a hand-over)", "exit 0", false, 0, false},
      {"takes its time", "sleep 5", false, std::nullopt, false},
      {"closes the channel and fails later", "eval \"exec $MARVOLT_READY_FD>&-\"; sleep 0.2; exit 4", false, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto exe = script(dir, "app", c.body);
    auto r = startAndWatch(exe, {exe.string()}, milliseconds(1500));
    EXPECT_EQ(r.ready, c.ready);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.failed(), c.failed);
    reap(r);
  }
  // With an empty argv the path itself becomes the first argument. The exec fails in the child, so
  // the failure arrives as exit status 127, not as an exception.
  auto missing = startAndWatch(dir / "no-such-program", {}, milliseconds(1500));
  EXPECT_TRUE(missing.failed());
  EXPECT_EQ(missing.exitStatus, 127);
}

TEST(Relaunch, TheChannelIsNotHandedOnToWhatTheChildStarts) {
  TempDir dir;
  // The variable is gone from the environment of anything the child starts after taking it.
  auto exe = script(dir, "app", "printf '%s' \"${MARVOLT_READY_FD-unset}\" > \"$0.seen\"; exit 0");
  auto r = startAndWatch(exe, {exe.string()}, milliseconds(1500));
  reap(r);
  EXPECT_NE(readFile(dir / "app.seen"), "unset");
  ::setenv("MARVOLT_READY_FD", "99999", 1);
  // 99999 lies above the accepted range, so no channel is taken, yet the variable is removed all
  // the same.
  takeReadyChannel();
  EXPECT_EQ(std::getenv("MARVOLT_READY_FD"), nullptr);
  announceReady();  // no channel: nothing happens
}

TEST(Relaunch, AFailedStartPutsThePreviousExecutableBackWithANote) {
  struct Case {
    const char* name;
    const char* body;
    bool rolledBack;
  } cases[] = {
      {"fails before its window shows", "exit 3", true},
      {"shows its window", "printf r >&\"$MARVOLT_READY_FD\"; exit 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto plan = planInstall(dir / "marvolt");
    script(dir, "marvolt.previous", "echo previous");
    script(dir, "marvolt", c.body);
    // For the first row the restored target must hold the previous script and plan.previous must
    // be gone, showing a move rather than a copy. For the second, ready outweighs the child's
    // exit, so both the previous file and the absence of a note are checked.
    EXPECT_EQ(startInstalled(plan, {plan.target.string()}, "0.1.15", milliseconds(1500)), c.rolledBack);
    auto note = takeRollbackNote(plan);
    if (!c.rolledBack) {
      EXPECT_TRUE(std::filesystem::exists(plan.previous));
      EXPECT_FALSE(note);
      continue;
    }
    EXPECT_EQ(readFile(plan.target), "#!/bin/sh\necho previous\n");
    EXPECT_FALSE(std::filesystem::exists(plan.previous));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->failedVersion, "0.1.15");
    EXPECT_EQ(note->exitStatus, 3);
    EXPECT_FALSE(takeRollbackNote(plan)) << "the note is read once";
  }
}

TEST(Relaunch, AnUnreadableNoteIsNoNote) {
  TempDir dir;
  auto plan = planInstall(dir / "marvolt");
  // Covers empty text, broken JSON, a wrong type, a non-object and a missing exitStatus; the file
  // must be gone in each case.
  for (const char* text : {"", "not json", "{\"failedVersion\": 1}", "[]", "{\"failedVersion\":\"0.1.15\"}"}) {
    writeFile(plan.note, text);
    EXPECT_FALSE(takeRollbackNote(plan)) << text;
    EXPECT_FALSE(std::filesystem::exists(plan.note));
  }
}

}  // namespace
}  // namespace mv::host
