// Enlarging decoded pixels smoothly: ramps without steps, edges and plain
// colours exact, and a smooth picture sampled between its pixels.
#include "platform/smooth_enlarge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/exception.h"
#include "platform/geometry.h"
#include "platform/jpeg_decoder.h"
#include "platform/stretch_map.h"
#include "tests/platform/jpeg_test_encoder.h"

namespace diascope {
namespace {

int Red(uint32_t pixel) { return int(pixel >> 16); }

// Red rises by 15 a pixel along one direction, green is plain.
Image Ramp(int32_t length, bool across) {
  Image image{across ? length : 3, across ? 3 : length, {}};
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) image.pixels.push_back(uint32_t(15 * (across ? x : y)) << 16 | 0x4000);
  }
  return image;
}

TEST(EnlargeImage, RampsRiseWithoutStepsAndKeepTheirEnds) {
  struct Case {
    int32_t length, enlarged;
    bool across;
  };
  for (const Case& c : {Case{16, 32, true}, Case{16, 32, false}, Case{12, 28, true}, Case{17, 42, false}}) {
    SCOPED_TRACE(::testing::Message() << c.length << " to " << c.enlarged << (c.across ? " across" : " down"));
    const Image ramp = Ramp(c.length, c.across);
    const Image out = EnlargeImage(ramp, c.across ? c.enlarged : 5, c.across ? 5 : c.enlarged);
    ASSERT_EQ(out.pixels.size(), size_t(5 * c.enlarged));
    for (int32_t line = 0; line < 5; ++line) {
      const auto at = [&](int32_t i) { return c.across ? out.At(i, line) : out.At(line, i); };
      EXPECT_EQ(at(0), ramp.pixels.front());
      EXPECT_EQ(at(c.enlarged - 1), ramp.pixels.back());
      for (int32_t i = 1; i < c.enlarged; ++i) {
        // Repeating pixels would give equal neighbours; a filter that rings, a fall.
        ASSERT_GT(Red(at(i)), Red(at(i - 1))) << "at " << i;
        ASSERT_EQ(at(i) & 0xFFFF, 0x4000u) << "at " << i;
      }
    }
  }
}

TEST(EnlargeImage, PlainColoursAndCornersStayExact) {
  // One pixel to a whole screen, and a plain picture at an odd ratio.
  const Image one = EnlargeImage(Image{1, 1, {0x12AB7F}}, 1920, 1080);
  EXPECT_EQ(one.pixels, std::vector<uint32_t>(1920 * 1080, 0x12AB7F));
  const Image plain = EnlargeImage(Image{7, 5, std::vector<uint32_t>(35, 0xFE0103)}, 1350, 1080);
  EXPECT_EQ(plain.pixels, std::vector<uint32_t>(1350 * 1080, 0xFE0103));
  // Four colours: each corner keeps its own, channels apart; the same size is a copy.
  const Image four{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
  const Image big = EnlargeImage(four, 9, 7);
  EXPECT_EQ(big.At(0, 0), 0xFF0000u);
  EXPECT_EQ(big.At(8, 0), 0x00FF00u);
  EXPECT_EQ(big.At(0, 6), 0x0000FFu);
  EXPECT_EQ(big.At(8, 6), 0xFFFFFFu);
  EXPECT_EQ(EnlargeImage(four, 2, 2).pixels, four.pixels);
}

TEST(EnlargeImage, RefusesToShrinkAndCanBeGivenUp) {
  const Image image{4, 4, std::vector<uint32_t>(16, 9)};
  EXPECT_THROW(EnlargeImage(image, 3, 10), std::invalid_argument);
  EXPECT_THROW(EnlargeImage(Image{4, 4, {}}, 10, 10), std::invalid_argument);
  EXPECT_THROW(ResizeImage(image, 0, 10), std::invalid_argument);
  int asked = 0;
  const std::function<bool()> stop = [&] { return ++asked < 2; };
  EXPECT_THROW(EnlargeImage(image, 40, 40, &stop), EDecodeCancelled);
  EXPECT_EQ(asked, 2);
}

TEST(EnlargeImage, TheDecoderEnlargesItsRowsAsTheyComeAsTheWholeDecodeWould) {
  // Enlarged a little (each source row makes one or two) and a lot (one
  // source row makes many), so the rows kept for the filter wrap round.
  testing::JpegOptions options;
  options.width = 123;
  options.height = 45;
  const std::vector<uint8_t> file = testing::EncodeTestJpeg(options);
  const Image whole = DecodeJpeg(file.data(), file.size());
  for (const Size size : {Size{141, 52}, Size{123, 200}, Size{500, 45}}) {
    EXPECT_EQ(DecodeJpeg(file.data(), file.size(), DecodeForDrawing(size.width, size.height)).pixels,
              EnlargeImage(whole, size.width, size.height).pixels)
        << size.width << "x" << size.height;
  }
}

// A smooth picture as a function of place, in source pixels (pixel centres at
// whole numbers): what a good enlargement samples between the pixels.
double Smooth(double x, double y, int c) {
  switch (c) {
    case 0:
      return 128 + 100 * std::sin(x * 0.15) * std::cos(y * 0.11);
    case 1:
      return 128 + 100 * std::cos(x * 0.07 + y * 0.09);
    default:
      return 20 + 100 * (1 + std::sin(x * 0.05 + 0.3)) * std::sin(y * 0.04 + 0.4) * std::sin(y * 0.04 + 0.4);
  }
}

Image SmoothPicture(int32_t width, int32_t height) {
  Image image{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) pixel = pixel << 8 | uint32_t(std::lround(Smooth(x, y, c)));
      image.pixels.push_back(pixel);
    }
  }
  return image;
}

// The mean distance, in 255ths, of each drawn pixel from the smooth picture at
// that pixel's centre (held inside the source's first and last centres).
double MeanError(const Image& drawn, int32_t source_width, int32_t source_height) {
  const auto place = [](int32_t i, int32_t drawn_length, int32_t source_length) {
    return std::clamp((i + 0.5) * source_length / drawn_length - 0.5, 0.0, source_length - 1.0);
  };
  double total = 0;
  for (int32_t y = 0; y < drawn.height; ++y) {
    for (int32_t x = 0; x < drawn.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double want = Smooth(place(x, drawn.width, source_width), place(y, drawn.height, source_height), c);
        total += std::abs(double((drawn.At(x, y) >> (16 - 8 * c)) & 0xFF) - want);
      }
    }
  }
  return total / (3.0 * double(drawn.pixels.size()));
}

Image Nearest(const Image& source, int32_t width, int32_t height) {
  Image out{width, height, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      out.pixels.push_back(
          source.At(StretchSourceIndex(x, width, source.width), StretchSourceIndex(y, height, source.height)));
    }
  }
  return out;
}

TEST(ResizeImage, SamplesASmoothPictureBetweenItsPixels) {
  struct Case {
    int32_t source_width, source_height, width, height;
  };
  // A photo a little enlarged at an odd ratio, a diagram at 2.35x, and
  // Stretch to Fit enlarging one way while shrinking the other.
  for (const Case& c : {Case{1280, 1024, 1350, 1080}, Case{680, 460, 1598, 1081}, Case{400, 300, 300, 700},
                        Case{300, 400, 700, 300}}) {
    SCOPED_TRACE(::testing::Message() << c.source_width << "x" << c.source_height << " to " << c.width << "x"
                                      << c.height);
    const Image source = SmoothPicture(c.source_width, c.source_height);
    const Image ours = ResizeImage(source, c.width, c.height);
    ASSERT_EQ(ours.width, c.width);
    ASSERT_EQ(ours.height, c.height);
    // 0.3 to 0.46 here, 0.25 of it the source's own rounding; repeating the
    // nearest pixel instead is 1.6 to 1.7 off.
    EXPECT_LT(MeanError(ours, c.source_width, c.source_height), 0.6);
    EXPECT_GT(MeanError(Nearest(source, c.width, c.height), c.source_width, c.source_height), 1.2);
  }
}

}  // namespace
}  // namespace diascope
