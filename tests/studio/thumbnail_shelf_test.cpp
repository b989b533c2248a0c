/*
 * Covers the sizing and scaling of thumbnails, then the shelf that keeps a largest thumbnail for
 * each picture and a smaller copy for the size now shown. SetBox returns the copies that size
 * still needs, the caller makes them, and PutShown accepts one only if its size and source are
 * still current. Shared pointers serve as the identity of a thumbnail, so the tests compare
 * addresses and not just pixels.
 */
#include "studio/thumbnail_shelf.h"

#include <gtest/gtest.h>

#include <memory>

namespace diascope {
namespace {

Image Plain(int width, int height, uint32_t colour) {
  return Image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), colour)};
}

TEST(ThumbnailFit, TheLongerSideTakesTheBoxAndSmallPicturesStayAsTheyAre) {
  // The shorter side scales along: 4000x3000 in 256 gives 3000 * 256 / 4000 = 192. For 257x256 the
  // height comes to 255.004 and ends as 255, while 10000x1 would come to 0 and is held at 1. A
  // picture with an empty side gives 0x0.
  const struct {
    int width, height, box;
    Size fit;
  } cases[] = {
      {4000, 3000, 256, {256, 192}}, {3000, 4000, 64, {48, 64}}, {50, 40, 64, {50, 40}},
      {64, 64, 64, {64, 64}},        {10000, 1, 64, {64, 1}},   {257, 256, 256, {256, 255}},
      {0, 10, 64, {0, 0}},
  };
  for (const auto& c : cases) {
    const Size fit = ThumbnailFit(c.width, c.height, c.box);
    EXPECT_EQ(fit.width, c.fit.width) << c.width << "x" << c.height << " in " << c.box;
    EXPECT_EQ(fit.height, c.fit.height) << c.width << "x" << c.height << " in " << c.box;
  }
}

TEST(ThumbnailFit, AScaledThumbnailAveragesItsLargest) {
  // One colour on the left and another from column 128. Scaling 256 to 64 averages blocks of 4x4,
  // and 128 is a multiple of 4, so no block mixes the two and the corners must keep their exact
  // colours.
  Image largest = Plain(256, 192, 0xFF0000);
  for (int y = 0; y < 192; ++y) {
    for (int x = 128; x < 256; ++x) largest.pixels[size_t(y) * 256 + size_t(x)] = 0x0000FF;
  }
  const Image scaled = ScaleThumbnail(largest, 64);
  ASSERT_EQ(scaled.width, 64);
  ASSERT_EQ(scaled.height, 48);
  EXPECT_EQ(scaled.At(0, 0), 0xFF0000u);
  EXPECT_EQ(scaled.At(63, 47), 0x0000FFu);
  // A picture smaller than the box comes back with its pixels unchanged, never enlarged.
  EXPECT_EQ(ScaleThumbnail(Plain(40, 30, 7), 64).pixels, Plain(40, 30, 7).pixels);
}

TEST(ThumbnailShelf, ACopyIsKeptOnlyForTheSizeShownAndTheThumbnailItCameFrom) {
  ThumbnailShelf shelf;
  shelf.SetBox(256);
  auto photo = std::make_shared<const Image>(Plain(256, 192, 1));
  auto small = std::make_shared<const Image>(Plain(50, 40, 2));
  shelf.PutLargest("photo.jpg", photo);
  shelf.PutLargest("small.jpg", small);
  EXPECT_EQ(shelf.Shown("photo.jpg"), photo.get());  // the largest is the size shown
  EXPECT_EQ(shelf.Shown("other.jpg"), nullptr);

  // A smaller size asks for the photo's copy alone: the small picture fits.
  const auto wanted = shelf.SetBox(128);
  // At 128 the 256x192 photo is too large and needs a copy, while 50x40 fits and goes on being
  // shown from its largest.
  ASSERT_EQ(wanted.size(), 1u);
  EXPECT_EQ(wanted[0].first, "photo.jpg");
  EXPECT_EQ(wanted[0].second, photo);
  // Until the copy arrives there is nothing of the right size to show, though the largest can
  // still be had through LargestOf.
  EXPECT_EQ(shelf.Shown("photo.jpg"), nullptr);
  EXPECT_EQ(shelf.LargestOf("photo.jpg"), photo.get());
  EXPECT_EQ(shelf.Shown("small.jpg"), small.get());

  // Made for a size left meanwhile, or from a thumbnail since replaced: dropped.
  EXPECT_FALSE(shelf.PutShown("photo.jpg", 96, photo, Plain(96, 72, 1)));
  // The source here has the same size and pixels as the photo on the shelf but is another object,
  // and that alone is enough to refuse the copy.
  EXPECT_FALSE(shelf.PutShown("photo.jpg", 128, std::make_shared<const Image>(Plain(256, 192, 1)),
                              Plain(128, 96, 1)));
  EXPECT_EQ(shelf.Shown("photo.jpg"), nullptr);
  ASSERT_TRUE(shelf.PutShown("photo.jpg", 128, photo, Plain(128, 96, 3)));
  ASSERT_NE(shelf.Shown("photo.jpg"), nullptr);
  EXPECT_EQ(shelf.Shown("photo.jpg")->width, 128);

  // The same size again asks for nothing; a new largest drops the copy.
  EXPECT_TRUE(shelf.SetBox(128).empty());
  // The copy was made from the thumbnail now replaced, so it must go although the box is still
  // 128.
  shelf.PutLargest("photo.jpg", std::make_shared<const Image>(Plain(256, 192, 4)));
  EXPECT_EQ(shelf.Shown("photo.jpg"), nullptr);
}

}  // namespace
}  // namespace diascope
