#pragma once
// When the frames of one animation are shown: on the display's refresh ticks,
// with the clock deciding where the animation is.
#include <cstdint>
#include <functional>

namespace diascope {

// A steady clock in nanoseconds: a high-resolution counter in the saver, a
// scripted one in tests.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual int64_t NowNs() = 0;
};

// Waits for the moment a frame is due: the display's own pacing where the
// system has it, a high-resolution timer otherwise, the scripted clock in tests.
class FrameWait {
 public:
  virtual ~FrameWait() = default;
  // Returns at or soon after at_ns on the clock's time line; at once when it
  // has passed.
  virtual void WaitUntil(int64_t at_ns) = 0;
};

// The display a show's frames are paced to, and how they reach it.
struct FramePacing {
  FrameClock* clock = nullptr;
  FrameWait* wait = nullptr;
  int64_t refresh_ns = 1'000'000'000 / 60;
  // When set, a composed frame is handed over through it to be put on the
  // screen by another thread; otherwise the show's thread puts it.
  std::function<void()> put_elsewhere;
};

// Paces an animation of length_ns that starts when the pacer is made.
// Frame k is due at start + k * refresh_ns; a tick that has already passed is
// never drawn late, the next frame aims at the next tick to come; the last
// frame is at start + length_ns exactly, whenever it is asked.
class FramePacer {
 public:
  // A refresh interval of 0 or less counts as 1 ns, a length below 0 as 0.
  FramePacer(FrameClock& clock, int64_t refresh_ns, int64_t length_ns);

  // The time the next frame is shown at: the first tick after the previous
  // frame's that has not passed yet, or the end. After the end it stays there.
  int64_t NextFrameAt();
  // The animation's fraction 0..1 at a time.
  double FractionAt(int64_t at_ns) const;
  // Moves the whole animation later, as after a pause: it goes on from where
  // it stood.
  void Delay(int64_t ns) { start_ += ns; }
  // True once the frame at the end has been handed out.
  bool Finished() const { return finished_; }

 private:
  FrameClock& clock_;
  int64_t start_;
  int64_t refresh_;
  int64_t length_;
  int64_t last_tick_ = -1;
  bool finished_ = false;
};

}  // namespace diascope
