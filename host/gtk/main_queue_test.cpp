/*
 * Posts fifty numbered jobs to a MainQueue from a worker or from the main thread, with the default
 * context held or free. For each mix it checks that no job ran before the loop was pumped, and
 * that all of them then ran on the main thread in posting order.
 */
#include "main_queue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "harness.h"

namespace mv::host::gtk {
namespace {

TEST(MainQueue, JobsRunOnTheQueuesThreadInTheOrderPostedAndNeverInline) {
  struct Case {
    const char* name;
    bool fromWorker;
    bool contextHeld;  // the harness holds it, as the application does; a caller may not
  } cases[] = {
      {"from a worker, context held", true, true},
      {"from a worker, context free", true, false},
      {"from the main thread, context held", false, true},
      {"from the main thread, context free", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With no owner, the context could be acquired by the posting thread, and a call like
    // g_main_context_invoke would then run the job inline.
    if (!c.contextHeld) g_main_context_release(nullptr);
    struct Rehold {
      bool released;
      ~Rehold() {
        // Also runs when the ASSERT below returns early, so the harness gets its context back.
        if (released) g_main_context_acquire(nullptr);
      }
    } rehold{!c.contextHeld};

    MainQueue queue;
    const auto mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, int>> ran;
    constexpr int kJobs = 50;
    auto postAll = [&] {
      for (int i = 0; i < kJobs; ++i)
        queue.post([&, i] {
          std::lock_guard lock(mutex);
          ran.emplace_back(std::this_thread::get_id(), i);
        });
    };
    if (c.fromWorker) std::thread(postAll).join();
    else postAll();
    {
      std::lock_guard lock(mutex);
      EXPECT_TRUE(ran.empty()) << ran.size() << " jobs ran inline";
    }
    ASSERT_TRUE(testing::pumpUntil([&] {
      std::lock_guard lock(mutex);
      return ran.size() == kJobs;
    }));
    for (int i = 0; i < kJobs; ++i) {
      EXPECT_EQ(ran[i].first, mainThread) << "job " << ran[i].second;
      EXPECT_EQ(ran[i].second, i);
    }
  }
}

}  // namespace
}  // namespace mv::host::gtk
