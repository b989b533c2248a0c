/*
 * Checks where a slide's rectangle lands in a window, given the picture's size, the screen's size
 * and a scaling mode. The layout is that of the screen, with its edges scaled to the window, so a
 * preview shows the same arrangement smaller. SlideGeometry is called with plain numbers, while
 * PlaceSlide takes its input from an animation context and leaves the rectangle there.
 */
#include "saver/slide_placement.h"

#include <gtest/gtest.h>

#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FakePicture;
using test::FakeSource;
using test::RecordingCanvas;
using test::ScriptedRandom;

struct PlacementRow {
  int32_t pw, ph, sw, sh, W, H;
  uint8_t mode;
  Rect expected;
};

// 800 x 600 screen; "full" windows are 800 x 600, previews 160 x 120.
const PlacementRow kRows[] = {
    {640, 480, 800, 600, 800, 600, 0, {80, 60, 720, 540}},
    {640, 480, 800, 600, 160, 120, 0, {16, 12, 144, 108}},
    {640, 480, 800, 600, 800, 600, 2, {0, 0, 800, 600}},
    {640, 480, 800, 600, 800, 600, 3, {0, 0, 800, 600}},
    {640, 480, 800, 600, 800, 600, 7, {0, 0, 640, 480}},
    // Odd margins: the half is rounded down.
    {639, 479, 800, 600, 800, 600, 0, {80, 60, 719, 539}},
    {600, 199, 800, 600, 800, 600, 2, {0, 167, 800, 432}},
    {401, 400, 800, 600, 800, 600, 2, {99, 0, 700, 600}},
    {400, 400, 800, 600, 800, 600, 2, {100, 0, 700, 600}},
    {600, 200, 800, 600, 800, 600, 2, {0, 167, 800, 433}},
    {600, 200, 800, 600, 160, 120, 2, {0, 33, 160, 86}},
    {640, 600, 800, 600, 800, 600, 0, {0, 0, 640, 600}},
    {800, 600, 800, 600, 800, 600, 3, {0, 0, 800, 600}},
    {800, 600, 800, 600, 160, 120, 1, {0, 0, 160, 120}},
    {800, 300, 800, 600, 800, 600, 0, {0, 0, 800, 300}},
    {800, 300, 800, 600, 800, 600, 3, {0, 0, 800, 300}},
    {300, 600, 800, 600, 800, 600, 2, {0, 0, 300, 600}},
    {640, 480, 800, 600, 800, 600, 4, {0, 0, 640, 480}},
    {640, 480, 800, 600, 800, 600, 255, {0, 0, 640, 480}},
    {0, 300, 800, 600, 800, 600, 2, {400, 0, 400, 600}},
    {300, 0, 800, 600, 800, 600, 2, {0, 300, 800, 300}},
};

// Mode 2 enlarges and centres: 600 x 200 becomes 800 x 266, and half of the 334 rows left is 167.
// Centring needs room in both directions, so 640 x 600 in mode 0 starts at the top left. For the
// 160 x 120 window the edges are divided by five and cut, 433 to 86.
TEST(SlideGeometry, WorkedExamplesAndEdgeCases) {
  for (const PlacementRow& row : kRows) {
    ScriptedRandom random;
    EXPECT_EQ(SlideGeometry(row.pw, row.ph, row.sw, row.sh, row.W, row.H, row.mode, random), row.expected)
        << row.pw << "x" << row.ph << " mode " << int(row.mode) << " window " << row.W << "x" << row.H;
    EXPECT_TRUE(random.asked.empty());
  }
}

// A picture larger than the screen stays put even in mode 1, so no random number is asked for. In
// the preview 1024 / 5 and 768 / 5 are cut to 204 and 153.
TEST(SlideGeometry, LargePicturesStayTopLeftInEveryMode) {
  for (int mode = 0; mode < 256; ++mode) {
    ScriptedRandom random;
    EXPECT_EQ(SlideGeometry(1024, 768, 800, 600, 800, 600, uint8_t(mode), random), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(SlideGeometry(1024, 768, 800, 600, 160, 120, uint8_t(mode), random), (Rect{0, 0, 204, 153}));
    EXPECT_TRUE(random.asked.empty());
  }
}

// A draw is below the room left, 800 - 640 = 160, so x is 159 at most and the right edge 799.
TEST(SlideGeometry, RandomPositionDrawsXThenYAndNeverTouchesTheFarEdges) {
  ScriptedRandom random({159, 119});
  EXPECT_EQ(SlideGeometry(640, 480, 800, 600, 800, 600, 1, random), (Rect{159, 119, 799, 599}));
  EXPECT_EQ(random.asked, (std::vector<int32_t>{160, 120}));

  // The position is drawn in screen pixels and then scaled: 7 / 5 gives 1 and 647 / 5 gives 129.
  ScriptedRandom other({7, 3});
  EXPECT_EQ(SlideGeometry(640, 480, 800, 600, 160, 120, 1, other), (Rect{1, 0, 129, 96}));

  // One pixel of room leaves 0 as the only position, yet both numbers are still asked for.
  ScriptedRandom one_smaller;
  EXPECT_EQ(SlideGeometry(799, 599, 800, 600, 800, 600, 1, one_smaller), (Rect{0, 0, 799, 599}));
  EXPECT_EQ(one_smaller.asked, (std::vector<int32_t>{1, 1}));
}

// With both sides 0 there is no ratio to scale by; centring needs none and gives an empty
// rectangle in the middle.
TEST(SlideGeometry, PictureWithoutSizeFailsOnlyInScaleToFit) {
  ScriptedRandom random;
  EXPECT_THROW(SlideGeometry(0, 0, 800, 600, 800, 600, 2, random), Exception);
  EXPECT_EQ(SlideGeometry(0, 0, 800, 600, 800, 600, 0, random), (Rect{400, 300, 400, 300}));
}

// The height is 60000 x 30000 / 32767 = 54933, with 2533 above. A product such as 57466 x 60000,
// an edge times the window's side, is more than 32 signed bits hold.
TEST(SlideGeometry, HugeSidesDoNotOverflow) {
  ScriptedRandom random;
  EXPECT_EQ(SlideGeometry(32767, 30000, 60000, 60000, 60000, 60000, 2, random), (Rect{0, 2533, 60000, 57466}));
}

TEST(PlaceSlide, UsesTheWindowScreenPictureScalingAndPlacement) {
  FakeSource source;
  // Slide numbers start at 1, so number 2 below means the 640 x 480 picture, not this one.
  source.slides.push_back(std::make_unique<FakePicture>(100, 100));
  source.slides.push_back(std::make_unique<FakePicture>(640, 480));
  source.settings.scaling = 0;
  RecordingCanvas canvas(160, 120);
  ScriptedRandom random;
  AnimationContext context;
  context.canvas = &canvas;
  context.source = &source;
  context.random = &random;
  context.slide_number = 2;
  PlaceSlide(context);
  EXPECT_EQ(context.slide_rect, (Rect{16, 12, 144, 108}));
  // Placing sets the rectangle and draws nothing.
  EXPECT_EQ(canvas.OpCount(), 0u);

  // A larger picture by the show's placement: its top-left part at its own
  // size, or shrunk to the screen's width and centred.
  source.slides.push_back(std::make_unique<FakePicture>(1600, 1000));
  context.slide_number = 3;
  PlaceSlide(context);
  EXPECT_EQ(context.slide_rect, (Rect{0, 0, 320, 200}));
  source.settings.placement = Placement::kWhole;
  // 1600 x 1000 shrinks to 800 x 500 with 50 rows above; a fifth of that runs from 10 to 110.
  PlaceSlide(context);
  EXPECT_EQ(context.slide_rect, (Rect{0, 10, 160, 110}));
}

}  // namespace
}  // namespace diascope
