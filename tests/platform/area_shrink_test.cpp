// Shrinking decoded pixels by area: exact on plain cases, close to the imaging
// library's own resize on a photo-like picture, and what pictures do with it.
#include "platform/area_shrink.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "platform/smooth_enlarge.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/platform/photo_like.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/imaging_library.h"

namespace diascope {
namespace {

using testing::MeanAbsoluteDifference;
using testing::PhotoLike;

Image Grey(std::vector<uint8_t> values, int32_t width) {
  Image image{width, int32_t(values.size()) / width, {}};
  for (uint8_t v : values) image.pixels.push_back(uint32_t(v) * 0x010101);
  return image;
}

std::vector<int> Reds(const Image& image) {
  std::vector<int> reds;
  for (uint32_t p : image.pixels) reds.push_back(int(p >> 16));
  return reds;
}

TEST(ShrinkImage, AveragesTheAreaEachPixelCovers) {
  // Halves, and thirds shared between two outputs: 3 -> 2 weighs 1, 1/2 and 1/2, 1.
  EXPECT_EQ(Reds(ShrinkImage(Grey({0, 100, 200, 40}, 4), 2, 1)), (std::vector<int>{50, 120}));
  EXPECT_EQ(Reds(ShrinkImage(Grey({0, 90, 180}, 3), 2, 1)), (std::vector<int>{30, 150}));
  EXPECT_EQ(Reds(ShrinkImage(Grey({0, 90, 180}, 1), 1, 2)), (std::vector<int>{30, 150}));
  // Both ways at once, channels apart.
  Image four{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
  EXPECT_EQ(ShrinkImage(four, 1, 1).pixels, (std::vector<uint32_t>{0x808080}));
  // A plain colour stays exactly itself at any ratio, and the same size is a copy.
  Image plain{997, 601, std::vector<uint32_t>(997 * 601, 0x12AB7F)};
  const Image shrunk = ShrinkImage(plain, 640, 385);
  EXPECT_EQ(shrunk.width, 640);
  EXPECT_EQ(shrunk.height, 385);
  EXPECT_EQ(shrunk.pixels, std::vector<uint32_t>(640 * 385, 0x12AB7F));
  EXPECT_EQ(ShrinkImage(four, 2, 2).pixels, four.pixels);
}

TEST(ShrinkImage, RefusesToEnlargeAndCanBeGivenUp) {
  const Image image = Grey(std::vector<uint8_t>(64 * 64, 9), 64);
  EXPECT_THROW(ShrinkImage(image, 65, 10), std::invalid_argument);
  EXPECT_THROW(ShrinkImage(image, 0, 10), std::invalid_argument);
  int asked = 0;
  const std::function<bool()> stop = [&] { return ++asked < 2; };
  EXPECT_THROW(ShrinkImage(image, 10, 40, &stop), EDecodeCancelled);
  EXPECT_EQ(asked, 2);
}

TEST(ShrinkImage, MatchesTheImagingLibrarysResize) {
  StartImagingLibrary();
  const Image source = PhotoLike(1600, 1000);
  for (const auto& [width, height] : {std::pair{1000, 625}, std::pair{800, 500}, std::pair{1531, 957}}) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height);
    const Image shrunk = ShrinkImage(source, width, height);
    const vips::VImage in = ImageToVips(source);
    const auto resized = [&](VipsKernel kernel) {
      return in.resize(double(width) / source.width,
                       vips::VImage::option()->set("vscale", double(height) / source.height)->set("kernel", kernel));
    };
    const vips::VImage lanczos = resized(VIPS_KERNEL_LANCZOS3);
    ASSERT_EQ(lanczos.width(), width);
    ASSERT_EQ(lanczos.height(), height);
    // Within 2 of 255 on average (0.6 to 1.7 here); picking the nearest pixel
    // instead is 16 to 23 off.
    EXPECT_LT(MeanAbsoluteDifference(shrunk, lanczos), 2.0);
  }
}

TEST(PictureDecode, MakesPixelsTheDrawnSize) {
  testing::JpegOptions options;
  options.width = 400;
  options.height = 300;
  std::unique_ptr<Picture> jpeg = LoadJpegPicture(testing::EncodeTestJpeg(options));
  const std::vector<uint8_t> bmp = EncodeBmp(PhotoLike(400, 300));
  std::unique_ptr<Picture> bitmap = LoadBitmapPicture(bmp.data(), bmp.size());
  for (Picture* picture : {jpeg.get(), bitmap.get()}) {
    SCOPED_TRACE(picture->IsJpeg() ? "jpeg" : "bitmap");
    // 1/2 scale is the smallest not below 150 x 110, then averaged to it.
    picture->Decode(DecodeForDrawing(150, 110));
    EXPECT_EQ(picture->Pixels().width, 150);
    EXPECT_EQ(picture->Pixels().height, 110);
    picture->Decode(DecodeForDrawing(97, 73));
    EXPECT_EQ(picture->Pixels().width, 97);
    EXPECT_EQ(picture->Pixels().height, 73);
    // Enlarged one way and shrunk the other, as Stretch to Fit may draw it.
    picture->Decode(DecodeForDrawing(500, 100));
    EXPECT_EQ(picture->Pixels().width, 500);
    EXPECT_EQ(picture->Pixels().height, 100);
    // Full size asked again after a shrink.
    picture->Decode(DecodeForDrawing(97, 73));
    picture->Decode();
    EXPECT_EQ(picture->Pixels().width, 400);
    EXPECT_EQ(picture->Pixels().height, 300);
  }
  // The decoder shrinks its rows as they come to what shrinking the whole
  // half-scale decode gives.
  const std::vector<uint8_t> file = testing::EncodeTestJpeg(options);
  DecodeControl half;
  half.min_width = 200;
  half.min_height = 150;
  EXPECT_EQ(DecodeJpeg(file.data(), file.size(), DecodeForDrawing(150, 110)).pixels,
            ShrinkImage(DecodeJpeg(file.data(), file.size(), half), 150, 110).pixels);
  EXPECT_EQ(DecodeJpeg(file.data(), file.size(), DecodeForDrawing(500, 100)).pixels,
            ResizeImage(DecodeJpeg(file.data(), file.size()), 500, 100).pixels);
  // The shrunk copy is let go; the bitmap's own pixels stay.
  bitmap->Decode(DecodeForDrawing(97, 73));
  bitmap->ReleasePixels();
  EXPECT_EQ(bitmap->Pixels().width, 400);
}

}  // namespace
}  // namespace diascope
