/*
 * Checks the animator's wait and its random numbers without real time passing. ScriptedSleeper
 * records each requested sleep and moves a virtual clock, and its before_sleep hook sets a flag at
 * a chosen moment, so the tests can tell exactly which slice notices it.
 */
#include "saver/animator_core.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FixedClock;
using test::FlagGuard;
using test::ScriptedSleeper;

TEST(AnimatorWait, SleepsInSlicesOfAtMost250) {
  FlagGuard flags;
  ScriptedSleeper sleeper;
  AnimatorWait(600, sleeper);
  EXPECT_EQ(sleeper.Durations(), (std::vector<int32_t>{250, 250, 100}));
  ScriptedSleeper exact;
  AnimatorWait(500, exact);
  EXPECT_EQ(exact.Durations(), (std::vector<int32_t>{250, 250}));
}

TEST(AnimatorWait, ZeroOrNegativeChecksOnceWithoutSleeping) {
  for (int32_t ms : {0, -5}) {
    // A fresh guard for each pass, because the pass before ends with PauseSemaphore at 1, which
    // would make the first wait throw.
    FlagGuard flags;
    ScriptedSleeper sleeper;
    AnimatorWait(ms, sleeper);
    EXPECT_TRUE(sleeper.Durations().empty());
    PauseSemaphore = 1;
    EXPECT_THROW(AnimatorWait(ms, sleeper), EAnimator) << ms;
  }
}

TEST(AnimatorWait, EitherFlagAlreadySetRaisesBeforeAnySleep) {
  for (auto* flag : {&StopSemaphore, &PauseSemaphore}) {
    FlagGuard flags;
    *flag = 1;
    ScriptedSleeper sleeper;
    try {
      AnimatorWait(600, sleeper);
      ADD_FAILURE() << "no EAnimator";
    } catch (const EAnimator& e) {
      EXPECT_STREQ(e.what(), "semaphore set");
    }
    EXPECT_TRUE(sleeper.Durations().empty());
  }
}

TEST(AnimatorWait, FlagSetInTheSecondSliceIsNoticedAtTheThird) {
  FlagGuard flags;
  ScriptedSleeper sleeper;
  sleeper.before_sleep = [](int64_t now, int32_t) {
    // The flag goes up as the second sleep starts; that sleep still runs its full 250, and the
    // check before the third one throws at 500.
    if (now == 250) StopSemaphore = 1;
  };
  EXPECT_THROW(AnimatorWait(600, sleeper), EAnimator);
  EXPECT_EQ(sleeper.Durations(), (std::vector<int32_t>{250, 250}));
  EXPECT_EQ(sleeper.now.load(), 500);
}

TEST(AnimatorWait, NoCheckFollowsTheLastSlice) {
  FlagGuard flags;
  ScriptedSleeper sleeper;
  sleeper.before_sleep = [](int64_t now, int32_t) {
    // At 500 the last slice of 100 begins, so the wait returns normally and the flag stays set for
    // whoever checks next.
    if (now == 500) PauseSemaphore = 1;
  };
  AnimatorWait(600, sleeper);
  EXPECT_EQ(sleeper.Durations(), (std::vector<int32_t>{250, 250, 100}));
}

TEST(ClockSeededRandom, CoversTheWholeRangeAndNothingElse) {
  FixedClock clock;
  ClockSeededRandom random(clock);
  std::set<int32_t> seen;
  for (int i = 0; i < 800; ++i) {
    const int32_t v = random.Below(8);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 8);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 8u);
  // A range of one or none gives 0.
  EXPECT_EQ(random.Below(1), 0);
  EXPECT_EQ(random.Below(0), 0);
}

}  // namespace
}  // namespace diascope
