#pragma once
// What the window's thread and the animation thread share: two steering flags,
// the sliced wait that turns a set flag into EAnimator, the thread's working
// record and its random numbers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <random>

#include "platform/canvas.h"
#include "platform/exception.h"
#include "platform/geometry.h"
#include "platform/threading.h"

namespace diascope {

// Written by one thread and polled by the other, without a lock.
extern std::atomic<uint8_t> StopSemaphore;
extern std::atomic<uint8_t> PauseSemaphore;

// Only a signal that carries the animation thread out of a slide step.
class EAnimator : public Exception {
 public:
  EAnimator() : Exception("semaphore set") {}
};

constexpr int32_t kAnimatorSliceMs = 250;

// For decodes on the animation thread: true while neither flag is set.
const std::function<bool()>& AnimatorFlagsClear();

// For decodes of a smooth show, which a pause does not give up: true until
// the stop flag is set.
const std::function<bool()>& AnimatorNotStopped();

// Sleeps in slices of at most 250 ms and checks both flags before each slice
// (once for 0 or less); throws EAnimator when one is set.
void AnimatorWait(int32_t milliseconds, Sleeper& sleeper);

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform over 0..n-1; 0 when n < 1.
  virtual int32_t Below(int32_t n) = 0;
};

// For placing a slide ahead of its turn without taking numbers from the
// show's generator: only the random position draws any, and it keeps the size.
class NoRandom : public RandomSource {
 public:
  int32_t Below(int32_t) override { return 0; }
};

// The animation thread's generator, seeded from the clock at each thread start.
class ClockSeededRandom : public RandomSource {
 public:
  // Generators of one stream number seeded at the same moment draw the same
  // numbers; other streams draw others.
  explicit ClockSeededRandom(Clock& clock, uint32_t stream = 0);
  int32_t Below(int32_t n) override;

 private:
  std::mt19937 engine_;
};

class SlideShowSource;
class SlideCaptions;
class ScreenClock;
class DecodedSlides;
class FrameSink;
class PairSlides;

// The animation thread's working record for one run of the thread.
struct AnimationContext {
  Canvas* canvas = nullptr;
  int32_t slide_number = 0;  // 1-based; 0 before the first choice
  int32_t partner_number = 0;  // shown beside slide_number in a pair; 0 alone
  Rect slide_rect;
  int32_t current_effect = 0;  // of the last transition (1..8, or 1..10 smooth); 0 at thread start
  // When not 0, the next transition in takes this effect instead of choosing
  // one (several monitors showing one slide).
  int32_t next_effect = 0;
  // Services of this run.
  const SlideShowSource* source = nullptr;
  Sleeper* sleeper = nullptr;
  RandomSource* random = nullptr;
  DecodedSlides* decoded = nullptr;
  // Set when the show's slides carry captions.
  SlideCaptions* captions = nullptr;
  // Set when a clock is laid over the show's smooth frames.
  ScreenClock* clock = nullptr;
  // Set for a smooth show: its frames, which clears go through too.
  FrameSink* screen = nullptr;
  // Set where the show pairs portrait slides: the pairs' pictures.
  PairSlides* pairs = nullptr;
};

}  // namespace diascope
