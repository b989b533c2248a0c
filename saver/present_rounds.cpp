/*
 * Callers gather under one mutex into numbered rounds; whichever first finds its round ready
 * presents with the lock released, while the others sleep until done_round_ reaches their number.
 */
#include "saver/present_rounds.h"

#include <algorithm>

namespace diascope {

bool PresentRounds::AllArrivedLocked() const {
  // An empty moving_ passes, so the first frame ever goes out without waiting.
  return std::includes(arrived_.begin(), arrived_.end(), moving_.begin(), moving_.end());
}

void PresentRounds::Present(int show, const std::function<void()>& present_all) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
  // Arriving while a round is being presented joins the next one.
  const int64_t round = open_round_;
  arrived_.insert(show);
  changed_.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  for (;;) {
    if (failure_) std::rethrow_exception(failure_);
    if (done_round_ >= round) return;
    if (!presenting_ && (AllArrivedLocked() || std::chrono::steady_clock::now() >= deadline)) break;
    if (presenting_) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, deadline);
    }
  }
  presenting_ = true;
  // A show that missed this round drops out here, so the next one won't wait for it.
  moving_ = std::move(arrived_);
  arrived_.clear();
  ++open_round_;
  lock.unlock();
  std::exception_ptr failed;
  try {
    present_all();
  } catch (...) {
    failed = std::current_exception();
  }
  lock.lock();
  presenting_ = false;
  // Advances even on failure; waiters test failure_ first, so they throw instead of returning.
  done_round_ = round;
  if (failed) failure_ = failed;
  changed_.notify_all();
  if (failed) std::rethrow_exception(failed);
}

void PresentRounds::Leave(int show) {
  std::lock_guard<std::mutex> lock(mutex_);
  moving_.erase(show);
  arrived_.erase(show);
  // Without this show, a waiter's round may now be complete.
  changed_.notify_all();
}

}  // namespace diascope
