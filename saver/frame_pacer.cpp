/*
 * Rounds the clock's elapsed time up to a whole refresh tick, so a late caller skips the missed
 * ticks instead of catching up on them.
 */
#include "saver/frame_pacer.h"

#include <algorithm>

namespace diascope {

FramePacer::FramePacer(FrameClock& clock, int64_t refresh_ns, int64_t length_ns)
    : clock_(clock), start_(clock.NowNs()), refresh_(std::max<int64_t>(refresh_ns, 1)),
      length_(std::max<int64_t>(length_ns, 0)) {}

int64_t FramePacer::NextFrameAt() {
  // Delay can put start_ ahead of the clock; that counts as 0 elapsed.
  const int64_t elapsed = std::max<int64_t>(clock_.NowNs() - start_, 0);
  // The first tick at or after now, and after the one handed out before.
  int64_t tick = std::max((elapsed + refresh_ - 1) / refresh_, last_tick_ + 1);
  // With refresh 10 and length 45, tick 5 (50) becomes 45.
  if (tick * refresh_ >= length_) {
    finished_ = true;
    last_tick_ = tick;
    return start_ + length_;
  }
  last_tick_ = tick;
  return start_ + tick * refresh_;
}

double FramePacer::FractionAt(int64_t at_ns) const {
  if (length_ == 0) return 1.0;
  return std::clamp(double(at_ns - start_) / double(length_), 0.0, 1.0);
}

}  // namespace diascope
