#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "install_plan.h"

namespace mv::host {

// How a started executable fared in its first moments.
struct StartResult {
  pid_t pid = -1;
  bool ready = false;               // it said its window is up
  std::optional<int> exitStatus;    // it ended: its status, 128 + the signal when killed
  bool failed() const { return !ready && exitStatus && *exitStatus != 0; }
};

// Starts `exe` with `argv` as a child that can say when its window is up (announceReady), and
// waits up to `within` for that or for its end. A child still starting when the time is up
// is left running.
StartResult startAndWatch(const std::filesystem::path& exe, const std::vector<std::string>& argv,
                          std::chrono::milliseconds within);

// In a process started by startAndWatch: takes the channel out of the environment, so that
// nothing this process starts inherits it. Call once, early.
void takeReadyChannel();
// Says the window is up; once, and only in a process started so.
void announceReady();

// Why the previous executable runs again.
struct RollbackNote {
  std::string failedVersion;
  int exitStatus = 0;
};

// Starts the executable just installed by `plan` (release `version`). If it fails in its
// first moments, the previous one is put back, a note for it is left beside it, and true is
// returned: the caller then starts the previous one in its place.
bool startInstalled(const InstallPlan& plan, const std::vector<std::string>& argv, const std::string& version,
                    std::chrono::milliseconds within);

// The note left by a rollback, removed as it is read; nullopt when there is none (or it is
// unreadable, which is treated the same).
std::optional<RollbackNote> takeRollbackNote(const InstallPlan& plan);

}  // namespace mv::host
