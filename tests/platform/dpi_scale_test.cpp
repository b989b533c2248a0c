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
  // Screen sizes back in designed pixels for the layout arithmetic: the
  // largest that fits, so a dialog sized from it never passes the screen.
  const Case back[] = {
      {533, 144, 800},  {1920, 192, 3840}, {-27, 144, -41}, {540, 192, 1081},
      {780, 168, 1366}, {910, 120, 1138},  {-28, 192, -55}, {0, 168, 1},
  };
  for (const Case& c : back) {
    EXPECT_EQ(UnscaleFromDpi(c.scaled, c.dpi), c.designed) << c.scaled << " at " << c.dpi;
    EXPECT_LE(ScaleToDpi(UnscaleFromDpi(c.scaled, c.dpi), c.dpi), c.scaled) << c.scaled << " at " << c.dpi;
  }
  for (int designed = -300; designed <= 300; ++designed) {
    for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
      EXPECT_EQ(UnscaleFromDpi(ScaleToDpi(designed, dpi), dpi), designed) << designed << " at " << dpi;
    }
  }
}

}  // namespace
}  // namespace diascope
