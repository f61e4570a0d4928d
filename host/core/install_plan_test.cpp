/*
 * Runs the update cycle on real files in temporary folders: plan the paths, stage the package,
 * swap it in, keep the old executable and roll back. The refusal and failure cases also check what
 * is left on disk, since an update that fails must not leave a staged file behind.
 */
#include "install_plan.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "error.h"
#include "test_support.h"

namespace mv::host {
namespace {

using namespace mv::host::testing;

TEST(InstallPlan, StagesBesideTheExecutable) {
  auto p = planInstall("/opt/marvolt/marvolt");
  EXPECT_EQ(p.target, "/opt/marvolt/marvolt");
  EXPECT_EQ(p.staged, "/opt/marvolt/.marvolt.update");
  EXPECT_EQ(p.previous, "/opt/marvolt/marvolt.previous");
  EXPECT_EQ(p.note, "/opt/marvolt/marvolt.rollback.json");
}

TEST(InstallPlan, ReplacesAndKeepsThePreviousForRollBack) {
  TempDir dir;
  auto exe = dir / "marvolt";
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape.
  writeFile(exe, "\x7f" "ELF old");
  // An older copy is already in place, to show that installing replaces it.
  writeFile(dir / "marvolt.previous", "\x7f" "ELF older");
  auto plan = planInstall(exe);
  installExecutable(plan, "\x7f" "ELF new");
  EXPECT_EQ(readFile(exe), "\x7f" "ELF new");
  EXPECT_EQ(readFile(plan.previous), "\x7f" "ELF old");
  EXPECT_FALSE(std::filesystem::exists(plan.staged));
  struct stat st{};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // Rolling back renames the kept copy over the target. That uses the copy up, so a second attempt
  // throws.
  rollBack(plan);
  EXPECT_EQ(readFile(exe), "\x7f" "ELF old");
  EXPECT_FALSE(std::filesystem::exists(plan.previous));
  EXPECT_THROW(rollBack(plan), Error);
}

TEST(InstallPlan, RefusesAnythingButAnExecutableAndLeavesTheOldOne) {
  TempDir dir;
  auto exe = dir / "marvolt";
  writeFile(exe, "\x7f" "ELF old");
  auto plan = planInstall(exe);
  // The package is checked before anything is written, so neither a staged file nor a previous
  // copy appears.
  for (const std::string& bad : {std::string(), std::string("MZ windows"), std::string("#!/bin/sh\n")})
    EXPECT_THROW(installExecutable(plan, bad), Error);
  EXPECT_EQ(readFile(exe), "\x7f" "ELF old");
  EXPECT_FALSE(std::filesystem::exists(plan.previous));
  EXPECT_FALSE(std::filesystem::exists(plan.staged));
}

TEST(InstallPlan, StagingNeverWritesThroughWhatIsAlreadyThere) {
  TempDir dir;
  auto exe = dir / "marvolt";
  writeFile(exe, "\x7f" "ELF old");
  auto plan = planInstall(exe);
  // Someone who can write the folder points the staging name at a file of the user's.
  writeFile(dir / "victim", "keep me");
  std::filesystem::create_symlink(dir / "victim", plan.staged);
  installExecutable(plan, "\x7f" "ELF new");
  EXPECT_EQ(readFile(dir / "victim"), "keep me");
  EXPECT_EQ(readFile(exe), "\x7f" "ELF new");
  // Had the link been kept as the staging file, the final rename would have put the link itself in
  // the executable's place.
  EXPECT_FALSE(std::filesystem::is_symlink(exe));
  // A leftover from an interrupted update is replaced, not appended to or reused.
  writeFile(plan.staged, "\x7f" "ELF half-written leftover that is longer");
  installExecutable(plan, "\x7f" "ELF newer");
  EXPECT_EQ(readFile(exe), "\x7f" "ELF newer");
}

TEST(InstallPlan, FailsCleanlyWhenTheExecutableIsMissing) {
  TempDir dir;
  auto plan = planInstall(dir / "gone");
  // Staging succeeds here. The hard link to the missing target then fails, and the staged file is
  // removed before the throw.
  EXPECT_THROW(installExecutable(plan, "\x7f" "ELF new"), Error);
  EXPECT_FALSE(std::filesystem::exists(plan.staged));
  EXPECT_FALSE(std::filesystem::exists(plan.target));
}

}  // namespace
}  // namespace mv::host
