/*
 * Runs counted jobs through RunInParallel on one to four threads, checking what the callbacks saw
 * and which exception reaches the caller.
 */
#include "tools/lib/parallel_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace diascope {
namespace {

TEST(ParallelJobs, EachIsDoneOnceAndReportedOnTheCallersThread) {
  std::vector<std::atomic<int>> runs(40);
  // Plain ints are enough while reports stay on the calling thread; the job counters are atomic
  // because workers share them.
  std::vector<int> reports(40, 0);
  const std::thread::id caller = std::this_thread::get_id();
  RunInParallel(
      runs.size(), 3, [&](size_t i) { ++runs[i]; },
      [&](size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++reports[i];
      });
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i], 1) << i;
    EXPECT_EQ(reports[i], 1) << i;
  }
}

// After a failure nothing more starts, and of the failures the first in order
// is the one thrown.
TEST(ParallelJobs, StopsAtAFailureAndThrowsTheFirst) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<size_t> started{0};
    try {
      RunInParallel(
          100, threads,
          [&](size_t i) {
            ++started;
            // With four threads job 3 may throw before job 2, yet job 2's error must win.
            if (i == 2 || i == 3) throw std::runtime_error("job " + std::to_string(i));
          },
          [](size_t) {});
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "job 2");
    }
    if (threads == 1) {
      // One thread starts jobs 0, 1 and 2, then stops; with four the count depends on timing.
      EXPECT_EQ(started.load(), 3u);
    }
  }
  // A throwing report callback must reach the caller too.
  EXPECT_THROW(RunInParallel(3, 2, [](size_t) {}, [](size_t i) { if (i == 1) throw std::runtime_error("report"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace diascope
