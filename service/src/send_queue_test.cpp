#include "send_queue.hpp"

#include <gtest/gtest.h>

namespace mv {
namespace {

using Push = SendQueue::Push;

TEST(SendQueue, ClosingKeepsTheFrameAWriteIsSending) {
  SendQueue q;
  ASSERT_EQ(q.push("first"), Push::Start);
  EXPECT_EQ(q.push("second"), Push::Queued);
  const std::string* sending = &q.front();
  const char* bytes = sending->data();
  q.close();
  // The write still reads these bytes until it reports back.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(&q.front(), sending);
  EXPECT_EQ(q.front().data(), bytes);
  EXPECT_EQ(q.front(), "first");
  EXPECT_EQ(q.push("third"), Push::Closed);
  EXPECT_FALSE(q.written());
  EXPECT_EQ(q.size(), 0u);
  EXPECT_FALSE(q.writing());
}

TEST(SendQueue, ClosingWithNothingOnItsWayDropsEverything) {
  SendQueue q;
  q.close();
  EXPECT_EQ(q.push("late"), Push::Closed);
  EXPECT_EQ(q.size(), 0u);
}

TEST(SendQueue, FramesGoOutOneAfterAnotherInOrder) {
  SendQueue q;
  ASSERT_EQ(q.push("a"), Push::Start);
  EXPECT_EQ(q.push("b"), Push::Queued);
  EXPECT_EQ(q.push("c"), Push::Queued);
  std::string sent;
  do sent += q.front();
  while (q.written());
  EXPECT_EQ(sent, "abc");
  EXPECT_FALSE(q.writing());
  EXPECT_EQ(q.push("d"), Push::Start);  // idle again: the next frame starts a write
}

TEST(SendQueue, AReaderThatFallsBehindFillsItByFramesOrByBytes) {
  struct Case {
    std::size_t maxFrames, maxBytes, frameSize;
    int acceptedBeforeFull;
  } cases[] = {
      {3, 1000, 10, 3},   // the frame count is the limit
      {100, 25, 10, 2},   // the byte count is
      {100, 100, 100, 1}, // one frame may use the whole budget
  };
  for (auto& c : cases) {
    SendQueue q(c.maxFrames, c.maxBytes);
    int accepted = 0;
    while (q.push(std::string(c.frameSize, 'x')) != Push::Full) ++accepted;
    EXPECT_EQ(accepted, c.acceptedBeforeFull) << c.maxFrames << "/" << c.maxBytes;
    // Sending frees room again.
    q.written();
    EXPECT_NE(q.push(std::string(c.frameSize, 'x')), Push::Full);
  }
}

}  // namespace
}  // namespace mv
