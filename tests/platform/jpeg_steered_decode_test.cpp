// Decodes that come out smaller than the picture or are given up half way.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "platform/picture.h"
#include "tests/platform/jpeg_test_encoder.h"

namespace diascope {
namespace {

using testing::EncodeTestJpeg;
using testing::JpegOptions;

struct ScaleCase {
  int32_t width, height, min_width, min_height;
  int denominator;
};

TEST(JpegScaleTest, SmallestScaleNotBelowTheDrawnSize) {
  const ScaleCase cases[] = {
      {4000, 3000, 0, 0, 1},        // no size asked: full
      {4000, 3000, 128, 96, 8},     // the preview
      {4000, 3000, 500, 375, 8},    // exactly an eighth
      {4000, 3000, 501, 375, 4},    // one pixel more
      {4000, 3000, 1920, 1080, 2},  // a half still covers the screen
      {4000, 3000, 2001, 1, 1},     // wider than a half
      {4000, 3000, 4000, 3000, 1},
      {4001, 3001, 501, 376, 8},    // libjpeg rounds scaled sides up
      {4000, 3000, 0, 1500, 2},     // one side asked
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(JpegScaleDenominator(c.width, c.height, c.min_width, c.min_height), c.denominator)
        << c.width << "x" << c.height << " for " << c.min_width << "x" << c.min_height;
  }
}

JpegOptions Photo(bool progressive) {
  JpegOptions o;
  o.width = 403;
  o.height = 301;
  o.progressive = progressive;
  return o;
}

TEST(JpegScaleTest, ScaledDecodeHasLibjpegsSizeAndThePicturesColours) {
  for (bool progressive : {false, true}) {
    const std::vector<uint8_t> file = EncodeTestJpeg(Photo(progressive));
    DecodeControl control;
    control.min_width = 100;  // 403 / 4 rounds up to 101
    control.min_height = 60;
    const Image image = DecodeJpeg(file.data(), file.size(), control);
    ASSERT_EQ(image.width, 101) << progressive;
    ASSERT_EQ(image.height, 76) << progressive;
    // Each output pixel stands for a 4 x 4 block of the smooth test picture.
    int worst = 0;
    for (int y = 1; y < image.height - 1; y += 5) {
      for (int x = 1; x < image.width - 1; x += 5) {
        const uint32_t want = testing::TestPixel(x * 4 + 2, y * 4 + 2, 403, 301);
        const uint32_t got = image.At(x, y);
        for (int shift : {0, 8, 16}) {
          worst = std::max(worst, std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)));
        }
      }
    }
    EXPECT_LE(worst, 12) << progressive;
  }
}

// The flags are asked all through a decode, also while a progressive file's
// scans are taken in, and a refusal ends it at that very call.
TEST(JpegCancelTest, KeepGoingIsAskedThroughoutAndARefusalEndsTheDecode) {
  for (bool progressive : {false, true}) {
    JpegOptions options = Photo(progressive);
    options.height = 1600;
    const std::vector<uint8_t> file = EncodeTestJpeg(options);

    int asked = 0;
    const std::function<bool()> count_all = [&] { return ++asked > 0; };
    DecodeControl control;
    control.keep_going = &count_all;
    DecodeJpeg(file.data(), file.size(), control);
    // At least once per 16-row batch.
    EXPECT_GE(asked, 1600 / 16) << progressive;
    const int full = asked;

    for (int refuse_at : {1, full / 2, full}) {
      asked = 0;
      const std::function<bool()> refuse = [&] { return ++asked < refuse_at; };
      control.keep_going = &refuse;
      EXPECT_THROW(DecodeJpeg(file.data(), file.size(), control), EDecodeCancelled)
          << progressive << " refusing at call " << refuse_at;
      EXPECT_EQ(asked, refuse_at) << progressive;
    }
  }
}

TEST(JpegCancelTest, ACancelledPictureIsNotDecodedAndDecodesLater) {
  const std::vector<uint8_t> file = EncodeTestJpeg(Photo(false));
  const std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
  const std::function<bool()> stop = [] { return false; };
  DecodeControl control;
  control.keep_going = &stop;
  EXPECT_THROW(picture->Decode(control), EDecodeCancelled);
  EXPECT_FALSE(picture->IsDecoded());
  picture->Decode();
  EXPECT_EQ(picture->Pixels().width, 403);
}

TEST(JpegPictureScaleTest, ALargerDecodeIsKeptAndASmallerOneIsRedone) {
  const std::vector<uint8_t> file = EncodeTestJpeg(Photo(false));
  const std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
  DecodeControl preview;
  preview.min_width = 40;
  preview.min_height = 30;
  picture->Decode(preview);
  EXPECT_EQ(picture->Pixels().width, 51);
  EXPECT_EQ(picture->Width(), 403);  // the picture's own size stays

  picture->Decode();  // full size now needed
  EXPECT_EQ(picture->Pixels().width, 403);
  const uint32_t* full_pixels = picture->Pixels().pixels.data();
  picture->Decode(preview);  // the full decode covers it
  EXPECT_EQ(picture->Pixels().pixels.data(), full_pixels);
}

}  // namespace
}  // namespace diascope
