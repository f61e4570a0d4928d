#pragma once
// The client's half of self-update: the check through the host's updater (none in web mode),
// the install with progress and the relaunch, and the checker the root keeps: retries after
// 2, 4, 8, 16 and then every 30 seconds, a re-check every 15 minutes while clear, and the
// service's refusal of this version ("client.tooOld").
#include <cstdint>
#include <optional>
#include <string>

#include "platform/function.h"
#include "platform/json.h"
#include "platform/ports.h"
#include "ui/scope.h"

namespace mv::app {

struct UpdateHandle {
  std::string version;
  std::optional<std::string> notes, date;
  Json rid;  // names the update for the install call
  bool operator==(const UpdateHandle&) const = default;
};

enum class UpdatePhase { Checking, Clear, Found, Failed, Rejected };

struct UpdateCheck {
  UpdatePhase phase = UpdatePhase::Checking;
  std::optional<UpdateHandle> update;  // Found
  std::string error;                   // Failed
  std::optional<std::string> minimum;  // Rejected
  bool operator==(const UpdateCheck&) const = default;
};

inline constexpr int64_t kFirstRetryMs = 2000;
inline constexpr int64_t kMaxRetryMs = 30000;
inline constexpr int64_t kRecheckMs = 900000;

// None in web mode or when the host has no update; fails with the host's message.
Future<std::optional<UpdateHandle>, std::string> checkForUpdate(const Platform& platform);

// Downloads and installs, reporting progress as a fraction (none while the size is unknown),
// then relaunches.
Future<Unit, std::string> installUpdate(const Platform& platform, const UpdateHandle& update,
                                        mv::Function<void(std::optional<double>)> progress);

class UpdateChecker {
 public:
  UpdateChecker(Platform platform, mv::Function<void()> changed);
  const UpdateCheck& state() const { return state_; }
  // Runs the first check; failures count from 0.
  void start();
  // The gates' buttons: back to "checking", the pending retry cancelled, counting from 0.
  void retry() { start(); }
  // The service refused this version.
  void tooOld(const std::optional<std::string>& minimum);
  // Ends every timer and drops answers still on their way.
  void stop();

 private:
  void run();
  void set(UpdateCheck next);
  void scheduleRecheck();

  Platform platform_;
  mv::Function<void()> changed_;
  UpdateCheck state_;
  int failures_ = 0;
  ui::Scope attempt_;   // the current check and its retry timer
  ui::Scope recheck_;   // the 15-minute period while clear
};

}  // namespace mv::app
