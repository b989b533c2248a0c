/*
 * Worker threads draw indices from a shared counter while the calling thread takes finished ones
 * from a queue and reports them, in order of completion, not of index. One mutex guards all shared
 * state, but work and done run without it.
 */
#include "tools/lib/parallel_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace diascope {

void RunInParallel(size_t count, int threads, const std::function<void(size_t)>& work,
                   const std::function<void(size_t)>& done) {
  std::mutex mutex;
  std::condition_variable finished_one;
  std::deque<size_t> finished;
  std::vector<std::exception_ptr> errors(count);
  size_t next = 0;
  size_t stopped = 0;
  bool failed = false;
  // At least one thread even for zero or negative threads, and never more than count. With count 0
  // none starts and the wait below passes at once.
  const size_t workers_wanted = std::min(count, size_t(std::max(1, threads)));
  auto run = [&] {
    for (;;) {
      size_t i;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (failed || next >= count) break;
        i = next++;
      }
      std::exception_ptr error;
      try {
        work(i);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (error) {
        errors[i] = error;
        failed = true;
      } else {
        finished.push_back(i);
      }
      finished_one.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++stopped;
    finished_one.notify_all();
  };
  std::vector<std::thread> workers;
  for (size_t t = 0; t < workers_wanted; ++t) workers.emplace_back(run);

  std::exception_ptr report_error;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex);
    finished_one.wait(lock, [&] { return !finished.empty() || stopped == workers_wanted; });
    if (finished.empty()) break;
    const size_t i = finished.front();
    finished.pop_front();
    // After a failure results are discarded, yet the loop goes on until all workers have stopped.
    if (report_error || failed) continue;
    lock.unlock();
    try {
      done(i);
    } catch (...) {
      // Kept for later: leaving with unjoined threads would terminate the program. An error from
      // work takes precedence over this one.
      report_error = std::current_exception();
      std::lock_guard<std::mutex> relock(mutex);
      failed = true;
    }
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  if (report_error) std::rethrow_exception(report_error);
}

}  // namespace diascope
