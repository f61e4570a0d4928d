// The outgoing frames of one socket. The frame at the front may be on its way (an asynchronous
// write reads its bytes until it completes), so nothing here ever frees it early: closing drops
// only what has not been started.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace mv {

class SendQueue {
 public:
  explicit SendQueue(std::size_t maxFrames = 1000, std::size_t maxBytes = 4 * 1024 * 1024)
      : maxFrames_(maxFrames), maxBytes_(maxBytes) {}

  enum class Push { Start, Queued, Full, Closed };
  // Start: the caller begins writing front(). Full: the reader is too slow; close the socket.
  Push push(std::string frame) {
    if (closed_) return Push::Closed;
    if (frames_.size() >= maxFrames_ || bytes_ + frame.size() > maxBytes_) return Push::Full;
    bytes_ += frame.size();
    frames_.push_back(std::move(frame));
    if (writing_) return Push::Queued;
    writing_ = true;
    return Push::Start;
  }

  const std::string& front() const { return frames_.front(); }

  // The write of front() has completed; true when the next frame should be written.
  bool written() {
    if (!frames_.empty()) {
      bytes_ -= frames_.front().size();
      frames_.pop_front();
    }
    writing_ = !closed_ && !frames_.empty();
    return writing_;
  }

  // No more frames; the one being written stays until its write completes.
  void close() {
    closed_ = true;
    while (frames_.size() > (writing_ ? 1u : 0u)) {
      bytes_ -= frames_.back().size();
      frames_.pop_back();
    }
  }

  bool writing() const { return writing_; }
  std::size_t size() const { return frames_.size(); }

 private:
  std::deque<std::string> frames_;
  std::size_t maxFrames_, maxBytes_, bytes_ = 0;
  bool writing_ = false, closed_ = false;
};

}  // namespace mv
