/*
 * Checks that drawing through an area canvas lands in one rectangle of a larger canvas and nowhere
 * else. Each test draws in the area's own coordinates, where 0,0 is the area's corner, and then
 * reads the base canvas' pixels in the base's coordinates. The base starts in one plain colour, so
 * a stray pixel shows as a change.
 */
#include "platform/area_canvas.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/software_canvas.h"
#include "tests/support/fake_picture.h"

namespace diascope {
namespace {

using test::FakePicture;

constexpr Color kBackground = 0x123456;
constexpr Color kFill = 0x00FF00;

// A 300 x 100 window whose part from x 120 is a 100 x 80 "monitor".
class AreaCanvasTest : public ::testing::Test {
 protected:
  // Right and bottom are exclusive: the area holds x 120 to 219 and y 0 to 79.
  AreaCanvasTest() { area.SetArea(Rect{120, 0, 220, 80}); }
  // Must stay declared before area, which is built on it; members are built in the order they are
  // declared.
  SoftwareCanvas base{300, 100, kBackground};
  AreaCanvas area{base};
};

TEST_F(AreaCanvasTest, FillsOnlyInsideItsPart) {
  EXPECT_EQ(area.ClientSize().width, 100);
  EXPECT_EQ(area.ClientSize().height, 80);
  area.FillRect(Rect{-1000, -1000, 1000, 1000}, kFill);
  const Image& out = base.Pixels();
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      const bool inside = x >= 120 && x < 220 && y < 80;
      ASSERT_EQ(out.At(x, y), inside ? kFill : kBackground) << x << "," << y;
    }
  }
}

TEST_F(AreaCanvasTest, DrawsInItsOwnCoordinatesCutAtItsEdge) {
  FakePicture picture(20, 10);
  // Half the picture hangs over the part's left edge.
  area.StretchDraw(picture, Rect{-10, 5, 10, 15}, Rect{-10, 5, 10, 15});
  const Image& out = base.Pixels();
  for (int32_t y = 5; y < 15; ++y) {
    EXPECT_EQ(out.At(119, y), kBackground) << y;  // the other monitor stays as it was
    for (int32_t x = 120; x < 130; ++x) {
      // Base x 120 is the area's x 0 and the picture's column 10, hence x - 110; columns 10 to 19
      // are the half that shows.
      ASSERT_EQ(out.At(x, y), FakePicture::PixelValue(1, x - 110, y - 5, 20)) << x << "," << y;
    }
    EXPECT_EQ(out.At(130, y), kBackground) << y;
  }
}

TEST_F(AreaCanvasTest, FarAwayRectanglesNeitherOverflowNorDraw) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  FakePicture picture(4, 4);
  // Moving kMax - 10 right by the area's 120 would overflow 32 bits and might wrap to a place that
  // can be seen.
  area.StretchDraw(picture, Rect{kMax - 10, 0, kMax, 10}, Rect{kMax - 10, 0, kMax, 10});
  area.FillRect(Rect{kMax - 10, kMax - 10, kMax, kMax}, kFill);
  for (uint32_t pixel : base.Pixels().pixels) ASSERT_EQ(pixel, kBackground);
}

TEST(AreaCanvasWhole, WithoutAnAreaItIsTheBaseCanvas) {
  SoftwareCanvas base{40, 30, kBackground};
  AreaCanvas area{base};
  EXPECT_EQ(area.ClientSize().width, 40);
  area.FillRect(Rect{0, 0, 40, 30}, kFill);
  for (uint32_t pixel : base.Pixels().pixels) ASSERT_EQ(pixel, kFill);
}

}  // namespace
}  // namespace diascope
