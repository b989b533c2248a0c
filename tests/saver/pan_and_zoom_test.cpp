/*
 * Checks a slow zoom over a slide: the size its pixels are prepared at, the path a seed chooses
 * between two views, and the view at a moment from 0 to 1 on it. The path is chosen from the drawn
 * size but its views are in prepared pixels, so both sizes must belong to one slide. The last test
 * composes such views into frames and compares pixels.
 */
#include "saver/pan_and_zoom.h"

#include <gtest/gtest.h>

#include "saver/frame_compositor.h"

namespace diascope {
namespace {

double Width(const SourceRect& r) { return r.right - r.left; }
double Height(const SourceRect& r) { return r.bottom - r.top; }

TEST(PanAndZoom, PreparedSizeHoldsTheFurthestZoom) {
  struct Row {
    Size drawn;
    Size prepared;
  };
  // The rows fit a factor of 1.15 rounded up: 161 gives 185.15, so 186. A side of 0 stays 0, and
  // 32000 stops at 32767 instead of 36800.
  const Row rows[] = {{{1920, 1080}, {2208, 1242}}, {{161, 97}, {186, 112}}, {{1, 1}, {2, 2}}, {{0, 0}, {0, 0}},
                      {{32000, 100}, {32767, 115}}};
  for (const Row& row : rows) {
    const Size got = PanZoomPreparedSize(row.drawn);
    EXPECT_EQ(got.width, row.prepared.width) << row.drawn.width;
    EXPECT_EQ(got.height, row.prepared.height) << row.drawn.height;
  }
}

// Every view of the sustain lies inside the prepared pixels, keeps the
// slide's shape and shows them no larger than they are.
TEST(PanAndZoom, ViewsStayInsideThePreparedPixels) {
  for (const Size drawn : {Size{1920, 1080}, Size{161, 97}, Size{480, 640}}) {
    const Size prepared = PanZoomPreparedSize(drawn);
    for (uint32_t seed = 0; seed < 50; ++seed) {
      const PanZoomPath path = ChoosePanZoom(drawn, seed);
      // Larger over smaller width gives the same ratio for zooming in and out.
      const double zoom = std::max(Width(path.start), Width(path.end)) / std::min(Width(path.start), Width(path.end));
      EXPECT_GT(zoom, 1.1);
      EXPECT_LT(zoom, kPanZoomMostZoom + 0.01);
      for (int i = 0; i <= 100; ++i) {
        const SourceRect v = PanZoomView(path, i / 100.0);
        ASSERT_GE(v.left, 0.0);
        ASSERT_GE(v.top, 0.0);
        ASSERT_LE(v.right, prepared.width);
        ASSERT_LE(v.bottom, prepared.height);
        ASSERT_GE(Width(v), drawn.width - 1e-9);
        ASSERT_GE(Height(v), drawn.height - 1e-9);
        // The shape compared is the prepared one, as rounding shifts it: 186 / 112 is 1.6607 but
        // 161 / 97 is 1.6598.
        ASSERT_NEAR(Width(v) / Height(v), double(prepared.width) / prepared.height, 1e-9);
      }
    }
  }
}

TEST(PanAndZoom, PathsDifferBySeedAndRepeatForOne) {
  const PanZoomPath a = ChoosePanZoom({640, 480}, 1);
  const PanZoomPath b = ChoosePanZoom({640, 480}, 1);
  const PanZoomPath c = ChoosePanZoom({640, 480}, 2);
  EXPECT_EQ(a.start.left, b.start.left);
  EXPECT_EQ(a.end.top, b.end.top);
  // Two seeds may agree on one end's left edge, so a difference at either end is enough.
  EXPECT_TRUE(a.start.left != c.start.left || a.end.left != c.end.left);
}

// Composed, every frame of the sustain covers the slide's rectangle with the
// picture: no background shows through at any edge.
TEST(PanAndZoom, SustainFramesKeepTheSlideCovered) {
  // The 175 x 107 frame leaves 7 columns and 5 rows on each side, so drawing past the slide's
  // edges is caught too.
  const Rect screen{7, 5, 168, 102};  // 161 x 97
  const Size prepared = PanZoomPreparedSize({161, 97});
  // All white, so a pixel mixed with the black outside fails the exact comparison.
  const Image pixels{prepared.width, prepared.height,
                     std::vector<uint32_t>(size_t(prepared.width) * size_t(prepared.height), 0xFFFFFF)};
  Image frame{175, 107, std::vector<uint32_t>(175 * 107)};
  for (uint32_t seed = 0; seed < 8; ++seed) {
    const PanZoomPath path = ChoosePanZoom({161, 97}, seed);
    for (int i = 0; i <= 60; ++i) {
      ComposeFrame(DescribePanZoomSustain(screen, path, i / 60.0, 0), &pixels, nullptr, frame);
      for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
          ASSERT_EQ(frame.At(x, y), screen.Contains(x, y) ? 0xFFFFFFu : 0u) << seed << " " << i << " " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace diascope
