#include "saver/frame_compositor.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace diascope {
namespace {

uint32_t Gray(uint32_t v) { return v * 0x010101u; }

Image Row(std::vector<uint32_t> values) {
  const int32_t n = int32_t(values.size());
  return Image{n, 1, std::move(values)};
}

TEST(FrameCompositor, BlendIsRoundedPerChannel) {
  struct Case {
    uint32_t src, dst;
    uint8_t opacity;
    uint32_t want;
  };
  const Case cases[] = {
      {0xFF0000, 0x00FF00, 128, 0x807F00},  // each channel on its own
      {Gray(255), Gray(0), 128, Gray(128)},  {Gray(0), Gray(255), 128, Gray(127)},
      {Gray(10), Gray(20), 0, Gray(20)},     {Gray(10), Gray(20), 255, Gray(10)},
      {Gray(200), Gray(100), 51, Gray(120)}, {Gray(1), Gray(0), 128, Gray(1)},
  };
  for (const Case& c : cases) {
    // A length that is no multiple of any vector width, so the tail is blended too.
    std::vector<uint32_t> dst(37, c.dst);
    const std::vector<uint32_t> src(37, c.src);
    BlendRow(dst.data(), src.data(), 37, c.opacity);
    for (uint32_t got : dst) ASSERT_EQ(got, c.want) << std::hex << c.src << " over " << c.dst;
  }
}

TEST(FrameCompositor, WholePixelsAreCopiedExactlyInsideTheClip) {
  Image src{4, 3, {}};
  for (uint32_t i = 0; i < 12; ++i) src.pixels.push_back(0x100000 + i);
  FrameDescription d{0xABCDEF, {FrameLayer{LayerPicture::kCurrent, {1, 1, 4, 3}, {2, 0, 5, 2}, {0, 0, 4, 9}, 255}}};
  Image frame{6, 3, std::vector<uint32_t>(18)};
  ComposeFrame(d, &src, nullptr, frame);
  const uint32_t bg = 0xABCDEF;
  const std::vector<uint32_t> want = {bg, bg, 0x100005, 0x100006, bg, bg,  // clipped at x = 4
                                      bg, bg, 0x100009, 0x10000A, bg, bg,  //
                                      bg, bg, bg,       bg,       bg, bg};
  EXPECT_EQ(frame.pixels, want);

  // Over the whole frame, but partly past the picture's edge: the rest is
  // background, not what the frame held before.
  const Image two = Row({0x111111, 0x222222});
  FrameDescription past{bg, {FrameLayer{LayerPicture::kCurrent, {1, 0, 3, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}, 255}}};
  Image stale{2, 1, {0x777777, 0x777777}};
  ComposeFrame(past, &two, nullptr, stale);
  EXPECT_EQ(stale.pixels, (std::vector<uint32_t>{0x222222, bg}));
}

TEST(FrameCompositor, ScaledSourcesAreBilinear) {
  struct Case {
    std::vector<uint32_t> src;
    SourceRect source;
    int32_t width;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {{Gray(0), Gray(200)}, {0, 0, 2, 1}, 4, {Gray(0), Gray(50), Gray(150), Gray(200)}},
      {{Gray(0), Gray(100), Gray(200), Gray(250)}, {0, 0, 4, 1}, 2, {Gray(50), Gray(225)}},
      // Half a pixel along: between each pair.
      {{Gray(0), Gray(100), Gray(200)}, {0.5, 0, 2.5, 1}, 2, {Gray(50), Gray(150)}},
  };
  for (const Case& c : cases) {
    const Image src = Row(c.src);
    FrameDescription d{0, {FrameLayer{LayerPicture::kNext, c.source, {0, 0, c.width, 1}, {0, 0, c.width, 1}, 255}}};
    Image frame{c.width, 1, std::vector<uint32_t>(size_t(c.width))};
    ComposeFrame(d, nullptr, &src, frame);
    EXPECT_EQ(frame.pixels, c.want) << c.width;
  }
  // Down a column too.
  const Image column{1, 2, {Gray(0), Gray(200)}};
  FrameDescription d{0, {FrameLayer{LayerPicture::kNext, {0, 0, 1, 2}, {0, 0, 1, 4}, {0, 0, 1, 4}, 255}}};
  Image frame{1, 4, std::vector<uint32_t>(4)};
  ComposeFrame(d, nullptr, &column, frame);
  EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{Gray(0), Gray(50), Gray(150), Gray(200)}));
}

TEST(FrameCompositor, LayersBlendInOrderOverTheBackground) {
  const Image white = Row({Gray(255), Gray(255)});
  FrameDescription d{Gray(0),
                     {FrameLayer{LayerPicture::kCurrent, {0, 0, 2, 1}, {0, 0, 2, 1}, {0, 0, 2, 1}, 255},
                      FrameLayer{LayerPicture::kFill, {}, {1, 0, 2, 1}, {1, 0, 2, 1}, 64}}};
  Image frame{3, 1, std::vector<uint32_t>(3, 0x777777)};
  ComposeFrame(d, &white, nullptr, frame);
  EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{Gray(255), Gray(191), Gray(0)}));
}

TEST(FrameCompositor, RefusesALayerWithoutItsPictureAndAMisSizedFrame) {
  FrameDescription d{0, {FrameLayer{LayerPicture::kNext, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, 255}}};
  const Image pixel = Row({1});
  Image frame{1, 1, {0}};
  EXPECT_THROW(ComposeFrame(d, &pixel, nullptr, frame), Exception);
  Image short_frame{2, 2, {0}};
  EXPECT_THROW(ComposeFrame(FrameDescription{}, nullptr, nullptr, short_frame), Exception);
}

// A picture whose neighbouring pixels differ in every channel.
Image Noise(int32_t width, int32_t height, uint32_t seed) {
  Image image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint32_t(i * 2654435761u + seed) & 0xFFFFFF;
  return image;
}

TEST(FrameCompositor, APixelIsTheSameWhereverItsRowStarts) {
  // A row drawn whole goes through the wide loops; drawn one clip a pixel
  // wide at a time, every pixel takes the one-by-one path. Both must agree.
  const Image src = Noise(23, 5, 7);
  const std::vector<FrameLayer> layers = {
      {LayerPicture::kCurrent, {0.3, 0.4, 22.7, 4.2}, {0, 0, 41, 9}, {}, 255},  // enlarged, rows mixed
      {LayerPicture::kCurrent, {1.5, 1, 21.5, 4}, {2, 1, 39, 8}, {}, 90},     // blended, right edge held
      {LayerPicture::kCurrent, {3, 1, 17, 4}, {0, 0, 7, 3}, {}, 255},         // shrunk, whole rows
      {LayerPicture::kCurrent, {0.3, 0.2, 22.7, 4.6}, {0, 0, 19, 9}, {}, 255},  // shrunk as Pan and Zoom does
      {LayerPicture::kCurrent, {0.6, 0.5, 22.9, 4.5}, {20, 1, 29, 8}, {}, 160},  // two and a half times as small, blended
      {LayerPicture::kCurrent, {0, 0, 23, 5}, {5, 2, 28, 7}, {}, 200},        // copied and blended
      {LayerPicture::kFill, {}, {30, 0, 41, 9}, {}, 77},
  };
  const Rect whole{0, 0, 41, 9};
  FrameDescription wide{0x123456, {}};
  FrameDescription narrow{0x123456, {}};
  for (const FrameLayer& layer : layers) {
    wide.layers.push_back(layer);
    wide.layers.back().clip = whole;
    for (int32_t x = 0; x < whole.right; ++x) {
      narrow.layers.push_back(layer);
      narrow.layers.back().clip = Rect{x, 0, x + 1, whole.bottom};
    }
  }
  Image a{41, 9, std::vector<uint32_t>(41 * 9)};
  Image b = a;
  ComposeFrame(wide, &src, nullptr, a);
  ComposeFrame(narrow, &src, nullptr, b);
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST(FrameCompositor, ACrossFadeIsTheNextSlideBlendedOverTheCurrent) {
  const Image current = Noise(9, 2, 3);
  const Image next = Noise(9, 2, 5);
  for (const uint8_t opacity : {1, 64, 254}) {
    const FrameDescription d{0, {{LayerPicture::kCurrent, {0, 0, 9, 2}, {0, 0, 9, 2}, {0, 0, 9, 2}, 255},
                                 {LayerPicture::kNext, {0, 0, 9, 2}, {0, 0, 9, 2}, {0, 0, 9, 2}, opacity}}};
    Image frame{9, 2, std::vector<uint32_t>(18)};
    ComposeFrame(d, &current, &next, frame);
    std::vector<uint32_t> want = current.pixels;
    BlendRow(want.data(), next.pixels.data(), 18, opacity);
    EXPECT_EQ(frame.pixels, want) << int(opacity);
  }
}

TEST(FrameCompositor, TwoBandsComposeTheFrameOneWould) {
  const Image current = Noise(64, 41, 1);
  const Image next = Noise(73, 37, 2);
  const std::vector<FrameDescription> frames = {
      // A cross-fade over a pan, the next slide smaller, with a fill beside it.
      {0x102030,
       {{LayerPicture::kCurrent, {2.25, 1.5, 60.75, 38.5}, {0, 0, 90, 61}, {0, 0, 90, 61}, 255},
        {LayerPicture::kFill, {}, {0, 0, 10, 61}, {0, 0, 10, 61}, 128},
        {LayerPicture::kNext, {0, 0, 73, 37}, {10, 7, 83, 44}, {10, 7, 83, 44}, 128}}},
      // A slide partly off the frame over the background, and tiles fading in.
      {0x000000,
       {{LayerPicture::kNext, {0, 0, 73, 37}, {-20, 20, 53, 57}, {-20, 20, 53, 57}, 255},
        {LayerPicture::kCurrent, {0, 0, 64, 41}, {0, 0, 64, 41}, {0, 0, 32, 30}, 255},
        {LayerPicture::kCurrent, {0, 0, 64, 41}, {0, 0, 64, 41}, {32, 29, 64, 41}, 40}}},
  };
  FrameCompositor one(INT64_MAX);
  FrameCompositor two(1);
  for (const FrameDescription& d : frames) {
    // Each frame twice, over what the one before left.
    for (int pass = 0; pass < 2; ++pass) {
      Image a{90, 61, std::vector<uint32_t>(90 * 61, 0x777777)};
      Image b = a;
      one.Compose(d, &current, &next, a);
      two.Compose(d, &current, &next, b);
      EXPECT_EQ(a.pixels, b.pixels);
    }
  }
  // A refused frame leaves the compositor working.
  const FrameDescription no_next{0, {{LayerPicture::kNext, {0, 0, 1, 1}, {0, 0, 90, 61}, {0, 0, 90, 61}, 255}}};
  Image c{90, 61, std::vector<uint32_t>(90 * 61)};
  EXPECT_THROW(two.Compose(no_next, &current, nullptr, c), Exception);
  two.Compose(frames[0], &current, &next, c);
  Image d{90, 61, std::vector<uint32_t>(90 * 61)};
  one.Compose(frames[0], &current, &next, d);
  EXPECT_EQ(c.pixels, d.pixels);
}

}  // namespace
}  // namespace diascope
