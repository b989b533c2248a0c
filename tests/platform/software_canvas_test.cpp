/*
 * Draws small generated pictures and plain fills onto canvases and compares the result pixel by
 * pixel with what the coordinates demand. The index mapping behind a stretch is checked on its
 * own; the canvas is then checked at scales simple enough to work out by hand, and clipped draws
 * are held against full ones, which needs no knowledge of the mapping. Canvases whose pixels are
 * compared start in kBack, so a pixel still in that colour counts as untouched.
 */
#include "platform/software_canvas.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/stretch_map.h"
#include "tests/support/fake_picture.h"

namespace diascope {
namespace {

using test::FakePicture;

constexpr Color kBack = 0x123456;

TEST(StretchSourceIndex, StaysInRangeNeverGoesBackAndShowsEverySourcePixelWhenEnlarging) {
  for (int64_t dest = 1; dest <= 40; ++dest) {
    for (int64_t src = 1; src <= 40; ++src) {
      int32_t previous = 0;
      int32_t distinct = 1;
      for (int64_t d = 0; d < dest; ++d) {
        const int32_t s = StretchSourceIndex(d, dest, src);
        ASSERT_GE(s, previous);
        ASSERT_LT(s, src);
        // Since s never falls, counting its changes counts the different values. Reaching src of
        // them below src means that each index from 0 came up, so enlarging skips no source pixel.
        if (d > 0 && s != previous) ++distinct;
        previous = s;
      }
      if (dest >= src) {
        EXPECT_EQ(distinct, src) << dest << " " << src;
      }
    }
  }
}

TEST(SoftwareCanvas, FillIsCutAtTheEdgesAndLeavesTheRest) {
  SoftwareCanvas canvas(10, 8, kBack);
  // On the 10 x 8 canvas only columns 0 to 2 of rows 6 and 7 remain of this rectangle.
  canvas.FillRect(Rect{-5, 6, 3, 20}, 0xABCDEF);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(canvas.At(x, y), (x < 3 && y >= 6) ? 0xABCDEFu : kBack) << x << "," << y;
  canvas.FillRect(Rect{5, 5, 5, 9}, 0);    // empty
  canvas.FillRect(Rect{8, 2, 4, 6}, 0);    // inverted
  canvas.FillRect(Rect{20, 0, 30, 8}, 0);  // outside
  // (5, 5) would change if the right edge were inclusive, (6, 3) if the inverted rectangle had its
  // edges swapped into order.
  EXPECT_EQ(canvas.At(5, 5), kBack);
  EXPECT_EQ(canvas.At(6, 3), kBack);
}

TEST(SoftwareCanvas, DrawsAtNaturalSizeEnlargedAndReduced) {
  FakePicture picture(4, 2);
  const auto px = [](int32_t x, int32_t y) { return FakePicture::PixelValue(1, x, y, 4); };

  SoftwareCanvas same(6, 4, kBack);
  same.StretchDraw(picture, Rect{1, 1, 5, 3}, Rect{1, 1, 5, 3});
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(same.At(x + 1, y + 1), px(x, y));
  // These two pixels touch the drawn area at its corners: left and top belong to a rectangle,
  // right and bottom do not.
  EXPECT_EQ(same.At(0, 0), kBack);
  EXPECT_EQ(same.At(5, 3), kBack);

  SoftwareCanvas doubled(8, 4, kBack);
  doubled.StretchDraw(picture, Rect{0, 0, 8, 4}, Rect{0, 0, 8, 4});
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(doubled.At(x, y), px(x / 2, y / 2));

  // Halving takes the second pixel of each pair, columns 1 and 3 of row 1, with no averaging.
  SoftwareCanvas halved(2, 1, kBack);
  halved.StretchDraw(picture, Rect{0, 0, 2, 1}, Rect{0, 0, 2, 1});
  EXPECT_EQ(halved.At(0, 0), px(1, 1));
  EXPECT_EQ(halved.At(1, 0), px(3, 1));
}

// A clipped draw must give exactly the pixels of the full draw inside the clip
// and leave everything else alone, whatever the scale and however far the
// destination reaches beyond the canvas.
TEST(SoftwareCanvas, ClippedDrawEqualsTheSameRegionOfTheFullDraw) {
  FakePicture picture(37, 29, false, 3);
  // From 37 x 29 these give 84 x 60, larger both ways; 40 x 26, wider but lower; 17 x 8, smaller;
  // and 360 x 23, mostly left of the canvas.
  const Rect dests[] = {{-13, -7, 71, 53}, {5, 4, 45, 30}, {2, 3, 19, 11}, {-300, 10, 60, 33}};
  const Rect clips[] = {{0, 0, 64, 48}, {10, 10, 11, 40}, {-20, 5, 20, 6}, {30, -5, 90, 100}, {7, 7, 7, 20}};
  for (const Rect& dest : dests) {
    SoftwareCanvas full(64, 48, kBack);
    // With the destination as its own clip, only the canvas edges cut this reference draw.
    full.StretchDraw(picture, dest, dest);
    for (const Rect& clip : clips) {
      SoftwareCanvas clipped(64, 48, kBack);
      clipped.StretchDraw(picture, dest, clip);
      for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          const bool inside = clip.Contains(x, y) && dest.Contains(x, y);
          ASSERT_EQ(clipped.At(x, y), inside ? full.At(x, y) : kBack)
              << "dest " << dest << " clip " << clip << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(SoftwareCanvas, EmptyOrInvertedDestinationDrawsNothing) {
  FakePicture picture(4, 4);
  SoftwareCanvas canvas(8, 8, kBack);
  canvas.StretchDraw(picture, Rect{2, 2, 2, 6}, Rect{0, 0, 8, 8});
  canvas.StretchDraw(picture, Rect{6, 2, 2, 6}, Rect{0, 0, 8, 8});
  // Here the destination is good and the clip is inverted.
  canvas.StretchDraw(picture, Rect{0, 0, 8, 8}, Rect{5, 5, 3, 3});
  for (uint32_t p : canvas.Pixels().pixels) EXPECT_EQ(p, kBack);
}

TEST(SoftwareCanvas, RefusesUndecodedPicturesAndBadSizes) {
  FakePicture jpeg(4, 4, /*jpeg=*/true);
  SoftwareCanvas canvas(8, 8, kBack);
  EXPECT_THROW(canvas.StretchDraw(jpeg, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8}), Exception);
  jpeg.Decode();
  canvas.StretchDraw(jpeg, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8});
  // The 4 x 4 picture is doubled, so the last canvas pixel shows source pixel (3, 3).
  EXPECT_EQ(canvas.At(7, 7), FakePicture::PixelValue(1, 3, 3, 4));

  EXPECT_THROW(SoftwareCanvas(-1, 5), Exception);
  EXPECT_THROW(SoftwareCanvas(kMaxPictureSide + 1, 1), Exception);
  EXPECT_THROW(SoftwareCanvas(20000, 20000), Exception);
  // Zero is a valid size, unlike the negative and oversized ones above.
  EXPECT_EQ(SoftwareCanvas(0, 0).ClientSize().width, 0);
}

TEST(SoftwareCanvas, KeepsTheSelectedPalette) {
  SoftwareCanvas canvas(2, 2);
  const std::vector<PaletteEntry> palette = {{1, 2, 3}, {4, 5, 6}};
  canvas.SelectPalette(palette);
  EXPECT_EQ(canvas.SelectedPalette(), palette);
  // Counts calls, not entries: one selection of two colours gives 1.
  EXPECT_EQ(canvas.SelectPaletteCount(), 1);
}

}  // namespace
}  // namespace diascope
