/*
 * Steers the show's thread through two atomic flags, which the sliced wait checks before each
 * slice and turns into EAnimator, and draws random numbers from an engine seeded by the clock.
 */
#include "saver/animator_core.h"

namespace diascope {

std::atomic<uint8_t> StopSemaphore{0};
std::atomic<uint8_t> PauseSemaphore{0};

const std::function<bool()>& AnimatorFlagsClear() {
  static const std::function<bool()> clear = [] { return StopSemaphore.load() == 0 && PauseSemaphore.load() == 0; };
  return clear;
}

const std::function<bool()>& AnimatorNotStopped() {
  static const std::function<bool()> going = [] { return StopSemaphore.load() == 0; };
  return going;
}

void AnimatorWait(int32_t milliseconds, Sleeper& sleeper) {
  int32_t remaining = milliseconds;
  // A do loop, so a wait of 0 still checks the flags once. 600 ms sleeps 250, 250 and 100; a flag
  // set during the last slice is left for the next check.
  do {
    if (StopSemaphore.load() != 0 || PauseSemaphore.load() != 0) throw EAnimator();
    const int32_t slice = remaining > kAnimatorSliceMs ? kAnimatorSliceMs : remaining;
    if (slice > 0) {
      sleeper.Sleep(slice);
      remaining -= slice;
    }
  } while (remaining > 0);
}

ClockSeededRandom::ClockSeededRandom(Clock& clock, uint32_t stream) {
  const uint64_t now = clock.TimeOfDayMs();
  if (stream == 0) {
    std::seed_seq seed{uint32_t(now), uint32_t(now >> 32)};
    engine_.seed(seed);
  } else {
    std::seed_seq seed{uint32_t(now), uint32_t(now >> 32), stream};
    engine_.seed(seed);
  }
}

int32_t ClockSeededRandom::Below(int32_t n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int32_t>(0, n - 1)(engine_);
}

}  // namespace diascope
