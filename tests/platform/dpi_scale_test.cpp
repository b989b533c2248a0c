#include "platform/dpi_scale.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

TEST(DpiScale, RoundsToTheNearestPixelAndBack) {
  struct Case {
    int designed, dpi, scaled;
  };
  const Case cases[] = {
      {11, 96, 11},  {11, 120, 14},  {11, 144, 17},   {11, 192, 22},  {75, 144, 113},
      {75, 120, 94}, {570, 144, 855}, {-27, 144, -41}, {0, 288, 0},    {1, 144, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToDpi(c.designed, c.dpi), c.scaled) << c.designed << " at " << c.dpi;
  }
  // Screen sizes back in designed pixels for the layout arithmetic.
  EXPECT_EQ(UnscaleFromDpi(800, 144), 533);
  EXPECT_EQ(UnscaleFromDpi(3840, 192), 1920);
  EXPECT_EQ(UnscaleFromDpi(-41, 144), -27);
  for (int designed = -300; designed <= 300; ++designed) {
    for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
      EXPECT_EQ(UnscaleFromDpi(ScaleToDpi(designed, dpi), dpi), designed) << designed << " at " << dpi;
    }
  }
}

}  // namespace
}  // namespace diascope
