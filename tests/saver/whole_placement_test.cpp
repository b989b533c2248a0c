// The placement that shows every slide whole.
#include "saver/whole_placement.h"

#include <gtest/gtest.h>

#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::ScriptedRandom;

struct Row {
  int32_t pw, ph;
  uint8_t mode;
  Rect full;     // on an 800 x 600 screen, in an 800 x 600 window
  Rect preview;  // the same screen, in a 160 x 120 preview window
};

const Row kRows[] = {
    // Larger both ways, the screen's shape: the whole screen in every mode.
    {1024, 768, 0, {0, 0, 800, 600}, {0, 0, 160, 120}},
    {1024, 768, 1, {0, 0, 800, 600}, {0, 0, 160, 120}},
    {1024, 768, 2, {0, 0, 800, 600}, {0, 0, 160, 120}},
    {1024, 768, 3, {0, 0, 800, 600}, {0, 0, 160, 120}},
    // Larger and wider than the screen: its width, centred vertically.
    {1600, 1000, 0, {0, 50, 800, 550}, {0, 10, 160, 110}},
    {1600, 1000, 2, {0, 50, 800, 550}, {0, 10, 160, 110}},
    {1600, 1000, 3, {0, 0, 800, 600}, {0, 0, 160, 120}},
    {1200, 600, 0, {0, 100, 800, 500}, {0, 20, 160, 100}},
    // Larger in width only.
    {900, 500, 0, {0, 78, 800, 522}, {0, 15, 160, 104}},
    // Larger in height only: the screen's height, centred horizontally.
    {700, 900, 0, {167, 0, 633, 600}, {33, 0, 126, 120}},
    {700, 900, 2, {167, 0, 633, 600}, {33, 0, 126, 120}},
    // As tall as the screen: centred across, never enlarged, stretched in mode 3.
    {640, 600, 0, {80, 0, 720, 600}, {16, 0, 144, 120}},
    {640, 600, 2, {80, 0, 720, 600}, {16, 0, 144, 120}},
    {640, 600, 3, {0, 0, 800, 600}, {0, 0, 160, 120}},
    {800, 300, 0, {0, 150, 800, 450}, {0, 30, 160, 90}},
    {800, 600, 0, {0, 0, 800, 600}, {0, 0, 160, 120}},
    // Smaller: as the classic rule places it.
    {640, 480, 0, {80, 60, 720, 540}, {16, 12, 144, 108}},
    {600, 200, 2, {0, 167, 800, 433}, {0, 33, 160, 86}},
    {640, 480, 3, {0, 0, 800, 600}, {0, 0, 160, 120}},
    // Modes of no meaning keep the top-left corner, but a larger picture is shrunk.
    {640, 480, 7, {0, 0, 640, 480}, {0, 0, 128, 96}},
    {1600, 1000, 255, {0, 0, 800, 500}, {0, 0, 160, 100}},
};

TEST(WholeSlideGeometry, EveryModeAndShape) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << row.pw << "x" << row.ph << " mode " << int(row.mode));
    ScriptedRandom random;
    EXPECT_EQ(WholeSlideGeometry(row.pw, row.ph, 800, 600, 800, 600, row.mode, random), row.full);
    EXPECT_EQ(WholeSlideGeometry(row.pw, row.ph, 800, 600, 160, 120, row.mode, random), row.preview);
    if (row.mode != 1) {
      EXPECT_TRUE(random.asked.empty());
    }
  }
  ScriptedRandom random;
  // A picture of the screen's height on a wider screen, in "Scale to Fit".
  EXPECT_EQ(WholeSlideGeometry(1440, 1080, 1920, 1080, 1920, 1080, 2, random), (Rect{240, 0, 1680, 1080}));
  // Sides near the cap do not overflow.
  EXPECT_EQ(WholeSlideGeometry(32767, 30000, 1920, 1080, 1920, 1080, 0, random), (Rect{370, 0, 1549, 1080}));
}

TEST(WholeSlideGeometry, RandomPositionMovesOnlyAlongTheFreeDirection) {
  ScriptedRandom wide({0, 37});
  EXPECT_EQ(WholeSlideGeometry(1600, 1000, 800, 600, 800, 600, 1, wide), (Rect{0, 37, 800, 537}));
  EXPECT_EQ(wide.asked, (std::vector<int32_t>{0, 100}));

  ScriptedRandom tall({80, 0});
  EXPECT_EQ(WholeSlideGeometry(640, 600, 800, 600, 800, 600, 1, tall), (Rect{80, 0, 720, 600}));
  EXPECT_EQ(tall.asked, (std::vector<int32_t>{160, 0}));

  ScriptedRandom small({159, 119});
  EXPECT_EQ(WholeSlideGeometry(640, 480, 800, 600, 800, 600, 1, small), (Rect{159, 119, 799, 599}));
  EXPECT_EQ(small.asked, (std::vector<int32_t>{160, 120}));
}

TEST(WholeSlideGeometry, NothingToDivideByFails) {
  ScriptedRandom random;
  EXPECT_THROW(WholeSlideGeometry(0, 0, 800, 600, 800, 600, 2, random), Exception);
  EXPECT_THROW(WholeSlideGeometry(640, 480, 0, 0, 800, 600, 0, random), Exception);
  EXPECT_EQ(WholeSlideGeometry(0, 0, 800, 600, 800, 600, 0, random), (Rect{400, 300, 400, 300}));
}

}  // namespace
}  // namespace diascope
