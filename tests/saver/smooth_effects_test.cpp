/*
 * Checks smooth transitions at two levels. DescribeTransition turns a scene and a point in time
 * from 0 to 1 into a list of layers over a background, and ComposeFrame draws that list into an
 * image. The first two tests read only the list, its rectangles, opacities and order. The others
 * compose it and compare pixels, with the classic effects' result or with values worked out from
 * the source slides. The scenes start from one helper, and each test changes just the fields it is
 * about.
 */
#include "saver/smooth_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/software_canvas.h"
#include "saver/frame_compositor.h"
#include "saver/slide_show_source.h"
#include "saver/transition_effects.h"
#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FakePicture;

// Margins of 80 and 60 centre this 640 x 480 rectangle on an 800 x 600 screen. A tile of the 5 x 5
// grid is therefore 128 x 96.
const Rect kSlide{80, 60, 720, 540};
constexpr int32_t kTilesMs = 4000;  // a 5 x 5 grid

// Both slides get the same view, so a row expects the same resting rectangle whichever slide is on
// top. The fixed seed makes the tile order repeatable.
TransitionScene Scene(int32_t effect, bool in, const Size& pixels = {640, 480}) {
  TransitionScene scene;
  scene.effect = effect;
  scene.in = in;
  scene.current = scene.next = SlideView{kSlide, WholePicture(pixels)};
  scene.duration_ms = kTilesMs;
  scene.seed = 7;
  scene.background = kWindowColor;
  return scene;
}

// With layers at 0 the fields from picture on are placeholders and are not compared.
struct FrameRow {
  int32_t effect;
  bool in;
  double t;
  size_t layers;
  // The top layer, when there is one.
  LayerPicture picture;
  Rect dest;
  // An empty Rect{} here skips the clip check, as for random tiles, whose last tile depends on the
  // seed.
  Rect clip;
  uint8_t opacity;
};

TEST(SmoothEffects, FramesAtStartMiddleAndEnd) {
  constexpr auto kC = LayerPicture::kCurrent;
  constexpr auto kN = LayerPicture::kNext;
  constexpr auto kF = LayerPicture::kFill;
  // No width, but still at the slide's left edge: a wipe in at its start has a layer that shows
  // nothing.
  const Rect kNothing{80, 60, 80, 540};
  // Wipe at 0.5: the edge is at 80 + 640 / 2 = 400. Zigzag at 0.24: 0.24 x 25 = 6 tiles, the sixth
  // at the right end of the second row, because that row runs backwards. Zigzag out has 14 layers:
  // the slide and 13 fills over it. Slide at 0.25: easing gives 0.15625 of the 720 pixels from
  // -640 to 80, or 112.5, so the right edge is at 113.
  const FrameRow rows[] = {
      {kEffectCut, true, 0.0, 1, kN, kSlide, kSlide, 255},
      {kEffectCut, false, 0.0, 0, kC, {}, {}, 0},
      {kEffectWipeLeftRight, true, 0.0, 1, kN, kSlide, kNothing, 255},
      {kEffectWipeLeftRight, true, 0.5, 1, kN, kSlide, {80, 60, 400, 540}, 255},
      {kEffectWipeLeftRight, true, 1.0, 1, kN, kSlide, kSlide, 255},
      {kEffectWipeLeftRight, false, 0.5, 1, kC, kSlide, {400, 60, 720, 540}, 255},
      {kEffectWipeTopBottom, true, 0.5, 1, kN, kSlide, {80, 60, 720, 300}, 255},
      {kEffectWipeTopBottom, false, 1.0, 1, kC, kSlide, {80, 540, 720, 540}, 255},
      // 25 tiles: at the middle twelve are in and the thirteenth half faded.
      {kEffectZigZagTiles, true, 0.0, 0, kN, {}, {}, 0},
      {kEffectZigZagTiles, true, 0.5, 13, kN, kSlide, {336, 252, 464, 348}, 128},
      {kEffectZigZagTiles, true, 0.24, 6, kN, kSlide, {592, 156, 720, 252}, 255},
      {kEffectZigZagTiles, false, 0.5, 14, kF, {336, 252, 464, 348}, {336, 252, 464, 348}, 128},
      {kEffectRandomTiles, true, 1.0, 25, kN, kSlide, {}, 255},
      // The far edge comes from the window's edge, eased.
      {kEffectSlideLeftRight, true, 0.0, 1, kN, {-640, 60, 0, 540}, {-640, 60, 0, 540}, 255},
      {kEffectSlideLeftRight, true, 0.5, 1, kN, {-280, 60, 360, 540}, {-280, 60, 360, 540}, 255},
      {kEffectSlideLeftRight, true, 0.25, 1, kN, {-527, 60, 113, 540}, {-527, 60, 113, 540}, 255},
      {kEffectSlideLeftRight, true, 1.0, 1, kN, kSlide, kSlide, 255},
      {kEffectSlideLeftRight, false, 0.0, 0, kC, {}, {}, 0},
      {kEffectSlideTopBottom, true, 0.5, 1, kN, {80, -210, 720, 270}, {80, -210, 720, 270}, 255},
      {kEffectZoom, true, 0.0, 0, kN, {}, {}, 0},
      {kEffectZoom, true, 0.5, 1, kN, {240, 180, 560, 420}, {240, 180, 560, 420}, 255},
      {kEffectZoom, true, 0.25, 1, kN, {350, 263, 450, 337}, {350, 263, 450, 337}, 255},
      {kEffectZoom, true, 1.0, 1, kN, kSlide, kSlide, 255},
      {kEffectZoom, false, 0.0, 1, kC, kSlide, kSlide, 255},
      {kEffectZoom, false, 0.5, 1, kC, {240, 180, 560, 420}, {240, 180, 560, 420}, 255},
      {kEffectZoom, false, 1.0, 0, kC, {}, {}, 0},
      {kEffectCrossFade, true, 0.5, 2, kN, kSlide, kSlide, 128},
      {kEffectPanAndZoom, false, 1.0, 2, kN, kSlide, kSlide, 255},
  };
  for (const FrameRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "effect " << row.effect << (row.in ? " in" : " out") << " at " << row.t);
    const FrameDescription frame = DescribeTransition(Scene(row.effect, row.in), row.t);
    EXPECT_EQ(frame.background, kWindowColor);
    // Must be an ASSERT: back() below is undefined on an empty list. A wrong count also ends the
    // test before the remaining rows.
    ASSERT_EQ(frame.layers.size(), row.layers);
    if (row.layers == 0) continue;
    const FrameLayer& top = frame.layers.back();
    EXPECT_EQ(top.picture, row.picture);
    EXPECT_EQ(top.dest, row.dest);
    if (row.clip != Rect{}) {
      EXPECT_EQ(top.clip, row.clip);
    }
    EXPECT_EQ(top.opacity, row.opacity);
  }
}

// At 1.0 every tile has its own layer, so the list of clips gives the order they came in.
TEST(SmoothEffects, RandomTilesComeInEachOnceInTheSeedsOrder) {
  auto clips = [](uint32_t seed) {
    TransitionScene scene = Scene(kEffectRandomTiles, true);
    scene.seed = seed;
    std::vector<Rect> out;
    for (const FrameLayer& layer : DescribeTransition(scene, 1.0).layers) out.push_back(layer.clip);
    return out;
  };
  const std::vector<Rect> tiles = clips(7);
  EXPECT_EQ(clips(7), tiles);
  EXPECT_NE(clips(8), tiles);
  int64_t area = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    area += int64_t{tiles[i].right - tiles[i].left} * (tiles[i].bottom - tiles[i].top);
    for (size_t j = 0; j < i; ++j) EXPECT_TRUE(Intersect(tiles[i], tiles[j]).IsEmpty());
  }
  // With no two tiles overlapping, a sum equal to the slide's area means none is missing or
  // repeated: 25 x 128 x 96 = 640 x 480.
  EXPECT_EQ(area, int64_t{640} * 480);
}

// A complete smooth transition leaves the screen as the classic steps do.
TEST(SmoothEffects, LastFrameIsTheClassicEffectsFinalPicture) {
  test::FlagGuard flags;
  FakePicture picture(640, 480);  // prepared at the slide's size, as the show does
  // Relies on the effect numbers running without gaps from cut to zoom, since each is also an
  // index into EffectTable.
  for (int32_t effect = kEffectCut; effect <= kEffectZoom; ++effect) {
    for (bool in : {true, false}) {
      SCOPED_TRACE(testing::Message() << "effect " << effect << (in ? " in" : " out"));
      SoftwareCanvas classic(800, 600, kWindowColor);
      // A way out needs the slide already on the screen; a way in starts from the bare background.
      if (!in) classic.StretchDraw(picture, kSlide, kSlide);
      test::ScriptedSleeper sleeper;
      // These draws have no relation to the scene's seed. Tiles may come in another order, as only
      // the final pictures are compared.
      test::ScriptedRandom random({3, 1, 4, 1, 5, 9, 2, 6, 24, 0});
      EffectTable[size_t(effect)](classic, kSlide, picture, kTilesMs, in, EffectTools{kWindowColor, sleeper, random});

      Image frame{800, 600, std::vector<uint32_t>(800 * 600)};
      ComposeFrame(DescribeTransition(Scene(effect, in), 1.0), &picture.Pixels(), &picture.Pixels(), frame);
      EXPECT_TRUE(frame.pixels == classic.Pixels().pixels);
    }
  }
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

TEST(SmoothEffects, CrossFadeMiddleIsTheAverageOfBothSlides) {
  FakePicture current(64, 48, false, 1);
  FakePicture next(64, 48, false, 99);
  TransitionScene scene = Scene(kEffectCrossFade, true, {64, 48});
  // Same size as the pictures, so nothing is scaled and picture pixel (x, y) lands at (x + 8, y +
  // 6).
  scene.current.screen = scene.next.screen = Rect{8, 6, 72, 54};
  Image frame{80, 60, std::vector<uint32_t>(80 * 60)};
  ComposeFrame(DescribeTransition(scene, 0.5), &current.Pixels(), &next.Pixels(), frame);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      for (int shift : {0, 8, 16}) {
        const int a = int(Channel(current.Pixels().At(x, y), shift));
        const int b = int(Channel(next.Pixels().At(x, y), shift));
        const int got = int(Channel(frame.At(x + 8, y + 6), shift));
        // Doubled to stay in whole numbers: got may be at most 1 from the mean. For 10 and 21, 15
        // and 16 pass and 17 fails.
        ASSERT_LE(std::abs(2 * got - (a + b)), 2) << x << "," << y;
      }
    }
  }
}

// Slides of other shapes: where only one of them is, it fades against the
// background, so no part jumps at the end.
TEST(SmoothEffects, CrossFadeBetweenRectanglesOfOtherShapes) {
  FakePicture current(40, 20, false, 1);
  FakePicture next(20, 40, false, 2);
  TransitionScene scene = Scene(kEffectCrossFade, true);
  scene.current = SlideView{Rect{0, 10, 40, 30}, WholePicture({40, 20})};
  scene.next = SlideView{Rect{10, 0, 30, 40}, WholePicture({20, 40})};
  // Against 0, a fading slide's channel is simply its value times its weight.
  scene.background = 0;
  Image frame{40, 40, std::vector<uint32_t>(40 * 40)};
  for (double t : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(t);
    ComposeFrame(DescribeTransition(scene, t), &current.Pixels(), &next.Pixels(), frame);
    // The slides form a cross. Screen point (2, 15) lies only in the current one, at its pixel (2,
    // 5); (15, 2) only in the next, at (5, 2); and (2, 2) in neither.
    const uint32_t only_current = Channel(current.Pixels().At(2, 5), 16);
    const uint32_t only_next = Channel(next.Pixels().At(5, 2), 16);
    EXPECT_NEAR(double(Channel(frame.At(2, 15), 16)), only_current * (1 - t), 1.0);
    EXPECT_NEAR(double(Channel(frame.At(15, 2), 16)), only_next * t, 1.0);
    EXPECT_EQ(frame.At(2, 2), 0u);
  }
}

}  // namespace
}  // namespace diascope
