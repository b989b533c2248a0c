/*
 * Hands jobs to one kept thread through job_, under mutex_: RunBeside sets the pointer and wakes
 * Run, Run clears it when the job has ended, and RunBeside waits for that clearing.
 */
#include "saver/band_worker.h"

namespace diascope {

BandWorker::BandWorker() : thread_([this] { Run(); }) {}

BandWorker::~BandWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BandWorker::RunBeside(const std::function<void()>& theirs, const std::function<void()>& mine) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &theirs;
    failure_ = nullptr;
  }
  wake_.notify_one();
  std::exception_ptr own;
  try {
    mine();
  } catch (...) {
    own = std::current_exception();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // theirs may use what the caller holds: it must end before anything goes.
  done_.wait(lock, [this] { return job_ == nullptr; });
  if (own) std::rethrow_exception(own);
  if (failure_) std::rethrow_exception(failure_);
}

void BandWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || job_ != nullptr; });
    // Without a job the wait ends only for quit_; a job already handed over is run first.
    if (job_ == nullptr) return;
    const std::function<void()>& job = *job_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      job();
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    // Stored under the same lock that clears job_, so RunBeside finds the failure once its wait
    // ends.
    failure_ = failed;
    job_ = nullptr;
    done_.notify_one();
  }
}

}  // namespace diascope
