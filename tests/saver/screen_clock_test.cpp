// The clock's size and its walk around its corner, minute by minute.
#include "saver/screen_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace diascope {
namespace {

// The rows fit a 45th of the monitor's height, 1080 / 45 = 24, with ten points as the floor: at
// 192 DPI that is 26.7 pixels, so a height of 480 gives 27 and not 11.
TEST(ScreenClock, SmallerThanACaptionAndNeverBelowTenPoints) {
  struct Case {
    int32_t monitor_height, dpi, expected;
  } cases[] = {{1080, 96, 24}, {2160, 96, 48}, {2160, 192, 48}, {480, 192, 27}, {600, 96, 13}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClockTextHeight(c.monitor_height, c.dpi), c.expected) << c.monitor_height << " at " << c.dpi;
  }
}

TEST(ScreenClock, MovesALittleEveryMinuteAndStaysWholeOnTheScreen) {
  const Size screens[] = {{1920, 1080}, {3840, 2160}, {1080, 1920}, {800, 600}};
  const CaptionCorner corners[] = {CaptionCorner::kTopRight, CaptionCorner::kTopLeft, CaptionCorner::kBottomLeft,
                                   CaptionCorner::kBottomRight};
  for (const Size screen : screens) {
    const int32_t height = ClockTextHeight(screen.height, 96);
    const int32_t drift = ClockDrift(height);
    // An invented text, three times as wide as high; placing needs only its size.
    const Size text{height * 3, height};
    for (const CaptionCorner corner : corners) {
      SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height << " corner " << int(corner));
      std::set<std::pair<int32_t, int32_t>> places;
      Rect last;
      // Not an area: left and top keep the smallest left and top seen, right and bottom the
      // largest. Starting the latter at 0 works because the plate stays on the screen.
      Rect low{INT32_MAX, INT32_MAX, 0, 0};
      for (int64_t minute = 29'000'000; minute < 29'000'000 + 24 * 60; ++minute) {
        const Rect plate = ClockPlate(screen, text, height, corner, minute);
        // The intersection equals the plate only when no part of it sticks out.
        ASSERT_EQ(Intersect(plate, Rect{0, 0, screen.width, screen.height}), plate);
        ASSERT_FALSE(plate.IsEmpty());
        EXPECT_NE(plate, last) << minute;
        last = plate;
        places.insert({plate.left, plate.top});
        const bool left = corner == CaptionCorner::kTopLeft || corner == CaptionCorner::kBottomLeft;
        const bool top = corner == CaptionCorner::kTopLeft || corner == CaptionCorner::kTopRight;
        // Measured from the corner's own two edges, so a plate in another corner fails.
        EXPECT_LE(left ? plate.left : screen.width - plate.right, 2 * height + 2 * drift);
        EXPECT_LE(top ? plate.top : screen.height - plate.bottom, 2 * height + 2 * drift);
        low = Rect{std::min(low.left, plate.left), std::min(low.top, plate.top), std::max(low.right, plate.left),
                   std::max(low.bottom, plate.top)};
      }
      // Over a day it takes many places of its little square, and no others.
      const size_t square = size_t(2 * drift + 1) * size_t(2 * drift + 1);
      // A day has 1440 minutes and cannot fill a larger square, so a quarter of the smaller number
      // is asked for, at most 360 places.
      EXPECT_GE(places.size(), std::min<size_t>(square, 24 * 60) / 4);
      EXPECT_LE(low.right - low.left, 2 * drift);
      EXPECT_LE(low.bottom - low.top, 2 * drift);
    }
  }
  // A 60 x 20 screen has no room for this plate, and the answer is an empty rectangle.
  EXPECT_TRUE(ClockPlate(Size{60, 20}, Size{40, 13}, 13, CaptionCorner::kTopRight, 0).IsEmpty());
  // A caption in the top right sends the clock to the top left; without captions it keeps its
  // corner.
  EXPECT_EQ(ClockCorner(CaptionSource::kText, CaptionCorner::kTopRight), CaptionCorner::kTopLeft);
  EXPECT_EQ(ClockCorner(CaptionSource::kNone, CaptionCorner::kTopRight), CaptionCorner::kTopRight);
}

}  // namespace
}  // namespace diascope
