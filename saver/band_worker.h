#pragma once
// One thread kept for its owner's life, to run a share of each job beside
// the owner's own instead of starting a thread per job.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace diascope {

class BandWorker {
 public:
  // Throws std::system_error when no thread can be started.
  BandWorker();
  ~BandWorker();
  BandWorker(const BandWorker&) = delete;
  BandWorker& operator=(const BandWorker&) = delete;

  // Runs theirs on the worker and mine on the calling thread, and returns once
  // both have ended; then throws what either threw (mine's first).
  void RunBeside(const std::function<void()>& theirs, const std::function<void()>& mine);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;  // set while the worker owes it
  std::exception_ptr failure_;
  bool quit_ = false;
  std::thread thread_;  // last, so it starts once the rest is made
};

}  // namespace diascope
