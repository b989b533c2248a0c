/*
 * Lets shows advance in common steps: Arrive() counts them in, the last arrival raises the step
 * number and wakes the rest, and Choose() keeps one choice per step. Leave() lowers the number
 * waited for, which may itself complete a step.
 */
#include "saver/show_lockstep.h"

#include <chrono>

namespace diascope {

namespace {
// Short next to the 250 ms in which a stop must be noticed.
constexpr auto kFlagCheck = std::chrono::milliseconds(10);
}  // namespace

void ShowLockstep::ReleaseIfAllArrived() {
  // With three playing and two waiting, the third's Leave() makes it 2 of 2 and releases them.
  // When nobody waits, no step is taken.
  if (arrived_ == 0 || arrived_ < playing_) return;
  arrived_ = 0;
  ++step_;
  released_.notify_all();
}

int64_t ShowLockstep::Arrive(const std::function<bool()>& keep_going) {
  std::unique_lock<std::mutex> lock(mutex_);
  const int64_t waiting_for = step_ + 1;
  ++arrived_;
  ReleaseIfAllArrived();
  while (step_ < waiting_for) {
    if (!keep_going()) {
      // Taken back, or the next step could be released one show short. The show still counts as
      // playing until Leave().
      --arrived_;
      return -1;
    }
    released_.wait_for(lock, kFlagCheck);
  }
  return waiting_for;
}

SlideChoice ShowLockstep::Choose(int64_t step, const std::function<SlideChoice()>& draw) {
  std::lock_guard<std::mutex> lock(mutex_);
  // draw runs with the mutex held, so it must not call back into this object.
  if (step != chosen_step_) {
    chosen_ = draw();
    chosen_step_ = step;
  }
  return chosen_;
}

void ShowLockstep::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (playing_ > 0) --playing_;
  ReleaseIfAllArrived();
}

}  // namespace diascope
