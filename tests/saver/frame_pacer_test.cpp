/*
 * Drives FramePacer with a clock that moves only when a test sets it, and checks the times it
 * hands out. They are expected on refresh ticks counted from the start, leaving out those already
 * missed, with the last exactly at the length however late the caller is.
 */
#include "saver/frame_pacer.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

class ScriptedFrameClock : public FrameClock {
 public:
  int64_t NowNs() override { return now; }
  int64_t now = 5'000'000'000;
};

constexpr int64_t kRefresh = 16'666'667;  // 60 Hz
constexpr int64_t kLength = 2'000'000'000;

TEST(FramePacer, ALateFrameLandsWhereTheClockSays) {
  ScriptedFrameClock clock;
  const int64_t start = clock.now;
  FramePacer pacer(clock, kRefresh, kLength);
  EXPECT_EQ(pacer.NextFrameAt(), start);
  clock.now = start + 5'000'000;
  EXPECT_EQ(pacer.NextFrameAt(), start + kRefresh);
  // Composing took 100 ms: the ticks in between are skipped, not drawn late.
  clock.now = start + 100'000'000;
  const int64_t at = pacer.NextFrameAt();
  // 100,000,000 / 16,666,667 is just under 6, so the sixth tick, at 100,000,002 ns, is the first
  // not yet past.
  EXPECT_EQ(at, start + 6 * kRefresh);
  EXPECT_NEAR(pacer.FractionAt(at), 0.05, 0.0001);
  EXPECT_FALSE(pacer.Finished());
}

TEST(FramePacer, OnTimeFramesFollowEveryTickAndEndExactlyAtTheLength) {
  ScriptedFrameClock clock;
  const int64_t start = clock.now;
  FramePacer pacer(clock, kRefresh, kLength);
  int frames = 0;
  int64_t previous = start - 1;
  while (!pacer.Finished()) {
    const int64_t at = pacer.NextFrameAt();
    ASSERT_GT(at, previous);
    ASSERT_LE(at - previous, kRefresh + 1);
    previous = at;
    clock.now = at;  // shown on time
    ++frames;
  }
  EXPECT_EQ(previous, start + kLength);
  EXPECT_EQ(pacer.FractionAt(previous), 1.0);
  // Ticks 0 to 119 fall inside the two seconds, the last at 1,983,333,373 ns; the end itself is
  // the 121st frame.
  EXPECT_EQ(frames, 121);
}

TEST(FramePacer, NeverOverrunsItsLength) {
  struct Case {
    int64_t length;
    int64_t late_by;
  };
  // Late by more than the whole length, no length, a negative length taken as zero, and one
  // shorter than a refresh.
  for (const Case c : {Case{kLength, kLength + 500'000'000}, Case{0, 0}, Case{-5, 1}, Case{kRefresh / 2, 0}}) {
    ScriptedFrameClock clock;
    const int64_t start = clock.now;
    FramePacer pacer(clock, kRefresh, c.length);
    clock.now += c.late_by;
    const int64_t end = start + std::max<int64_t>(c.length, 0);
    if (c.length == kRefresh / 2) {
      EXPECT_EQ(pacer.NextFrameAt(), start);  // the first frame, then the end
      EXPECT_FALSE(pacer.Finished());
    }
    EXPECT_EQ(pacer.NextFrameAt(), end) << c.length;
    EXPECT_TRUE(pacer.Finished());
    EXPECT_EQ(pacer.FractionAt(end), 1.0);
    EXPECT_EQ(pacer.NextFrameAt(), end);
  }
}

}  // namespace
}  // namespace diascope
