#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace mv::host {

// How slow a download may be before it is given up.
struct TransferLimits {
  // The floor: every window must bring this rate's worth of bytes (or the rest of the body).
  std::uint64_t minBytesPerSecond = 4096;
  std::chrono::seconds window{30};
  // The whole transfer gets this long, plus the announced size's time at the floor rate.
  std::chrono::seconds grace{30};
  // Stands in for the size when none is announced (a chunked answer), so that every transfer
  // has an end: the updater sets it to the manifest's size limit.
  std::uint64_t unannouncedBytes = 1u << 20;
};

// Keeps time for one transfer. The transport reports the announced length and every read; it
// waits for bytes no longer than deadline() and then fails with check(). Safe to share between
// the reading thread, one watchdog thread and whoever cancels.
class TransferWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TransferWatch(TransferLimits limits, Clock::time_point start = Clock::now());

  Clock::time_point start() const { return start_; }
  // `length` is what the answer announces on the wire (for a compressed answer, the compressed
  // size); without one, the limits' stand-in sets the overall deadline.
  void started(std::optional<std::uint64_t> length);
  // Counts bytes read at `now`; throws mv::host::Error when the transfer was already over.
  void received(std::uint64_t bytes, Clock::time_point now);
  // The moment the transfer fails unless more bytes arrive before it.
  Clock::time_point deadline() const;
  // Throws mv::host::Error with the reason when the transfer is over at `now` or cancelled.
  void check(Clock::time_point now) const;

  // Ends the transfer from any thread: the deadline becomes now.
  void cancel();
  // The transfer is done; waitForExpiry() returns false.
  void finish();
  // Blocks until the deadline passes or the transfer is cancelled (true), or finish() (false).
  bool waitForExpiry();

 private:
  Clock::time_point deadlineLocked() const;
  std::uint64_t quotaLocked() const;
  void checkLocked(Clock::time_point now) const;
  void rollWindowsLocked(Clock::time_point now);

  const TransferLimits limits_;
  const Clock::time_point start_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::uint64_t> length_;
  Clock::time_point overall_ = Clock::time_point::max();
  Clock::time_point windowStart_;
  std::uint64_t total_ = 0, beforeWindow_ = 0;
  bool cancelled_ = false, finished_ = false;
};

}  // namespace mv::host
