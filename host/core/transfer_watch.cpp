/*
 * Decides when a download has taken too long, by an overall deadline and by back-to-back windows
 * that must each bring a quota of bytes. started() sets the overall deadline, received() closes
 * finished windows and counts bytes, and deadlineLocked() combines both limits for check(),
 * deadline() and the blocked waitForExpiry(). One mutex guards the changing state; the methods
 * ending in Locked expect it to be held, and each public change to that state wakes the waiter.
 */
#include "transfer_watch.h"

#include <algorithm>
#include <string>

#include "error.h"

namespace mv::host {

namespace {

constexpr std::chrono::seconds kLongestTransfer{std::chrono::hours(24 * 365)};

std::string rateText(std::uint64_t bytesPerSecond) {
  if (bytesPerSecond >= 1024 && bytesPerSecond % 1024 == 0) return std::to_string(bytesPerSecond / 1024) + " KiB/s";
  return std::to_string(bytesPerSecond) + " bytes/s";
}

}  // namespace

TransferWatch::TransferWatch(TransferLimits limits, Clock::time_point start)
    : limits_(limits), start_(start), windowStart_(start) {
  // A zero rate would make started() divide by zero, and a zero window would keep
  // rollWindowsLocked() looping forever.
  if (limits_.minBytesPerSecond == 0 || limits_.window.count() <= 0 || limits_.unannouncedBytes == 0)
    throw Error("transfer limits need a rate floor, a window and a size for unannounced transfers");
}

void TransferWatch::started(std::optional<std::uint64_t> length) {
  std::lock_guard lock(mutex_);
  length_ = length;
  // Whole seconds, rounded up, so that the floor rate itself always makes it.
  std::uint64_t bytes = length.value_or(limits_.unannouncedBytes);
  // At the default 4096 bytes/s, 10000 bytes give 2 full seconds plus 1 for the remainder; with 30
  // s of grace the transfer must end within 33 s of start_.
  std::uint64_t seconds = bytes / limits_.minBytesPerSecond + (bytes % limits_.minBytesPerSecond != 0);
  seconds = std::min<std::uint64_t>(seconds, kLongestTransfer.count());  // an absurd length must not overflow the clock
  overall_ = start_ + limits_.grace + std::chrono::seconds(static_cast<std::int64_t>(seconds));
  changed_.notify_all();
}

std::uint64_t TransferWatch::quotaLocked() const {
  std::uint64_t quota = limits_.minBytesPerSecond * static_cast<std::uint64_t>(limits_.window.count());
  // Near the end only the rest of the body is due: of 130000 bytes with 122880 counted in earlier
  // windows, 7120. A body at or past its announced length leaves 0, where the unsigned subtraction
  // could wrap.
  if (length_) quota = std::min(quota, *length_ > beforeWindow_ ? *length_ - beforeWindow_ : 0);
  return quota;
}

TransferWatch::Clock::time_point TransferWatch::deadlineLocked() const {
  if (cancelled_) return Clock::time_point::min();
  // The current window must meet its quota by its end; once it has, the next one by its end.
  auto d = windowStart_ + limits_.window;
  if (total_ - beforeWindow_ >= quotaLocked()) d += limits_.window;
  d = std::min(d, overall_);
  return d;
}

TransferWatch::Clock::time_point TransferWatch::deadline() const {
  std::lock_guard lock(mutex_);
  return deadlineLocked();
}

void TransferWatch::checkLocked(Clock::time_point now) const {
  if (cancelled_) throw Error("the download was cancelled");
  if (now < deadlineLocked()) return;
  if (now >= overall_)
    throw Error("the download did not finish in time (" +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(overall_ - start_).count()) + " s " +
                (length_ ? "for " + std::to_string(*length_) + " bytes)" : "without an announced size)"));
  throw Error("the download is too slow: less than " + rateText(limits_.minBytesPerSecond) + " over " +
              std::to_string(limits_.window.count()) + " s");
}

void TransferWatch::check(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  checkLocked(now);
}

void TransferWatch::rollWindowsLocked(Clock::time_point now) {
  while (now >= windowStart_ + limits_.window) {
    if (total_ - beforeWindow_ < quotaLocked()) return;  // checkLocked reports it
    windowStart_ += limits_.window;
    beforeWindow_ = total_;
  }
}

void TransferWatch::received(std::uint64_t bytes, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  rollWindowsLocked(now);
  // Checked before the new bytes are added, so data that arrives too late cannot rescue a window
  // that has already failed.
  checkLocked(now);
  total_ += bytes;
  changed_.notify_all();
}

void TransferWatch::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  changed_.notify_all();
}

void TransferWatch::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool TransferWatch::waitForExpiry() {
  std::unique_lock lock(mutex_);
  while (!finished_) {
    if (cancelled_) return true;
    auto d = deadlineLocked();
    if (Clock::now() >= d) return true;
    // Each wake-up leads to a fresh deadline, since started() or received() may have moved it.
    changed_.wait_until(lock, d);
  }
  return false;
}

}  // namespace mv::host
