// Captions on the slides: their size on monitors of several sizes and DPIs,
// their place in the slide's rectangle, and their pixels on the way in.
#include "saver/slide_captions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/software_canvas.h"
#include "saver/decoded_slides.h"
#include "saver/transition_effects.h"
#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::BoxTextRaster;

constexpr CaptionCorner kCorners[] = {CaptionCorner::kBottomRight, CaptionCorner::kBottomLeft, CaptionCorner::kTopLeft,
                                      CaptionCorner::kTopRight};

bool Inside(const Rect& inner, const Rect& outer) { return Intersect(inner, outer) == inner && !inner.IsEmpty(); }

TEST(SlideCaptions, TextHeightFollowsTheMonitorAndNeverFallsBelowTwelvePoints) {
  struct Case {
    int32_t monitor_height, dpi, expected;
  } cases[] = {
      {1080, 96, 36}, {2160, 96, 72}, {2160, 192, 72}, {768, 96, 26},
      {480, 192, 32},  // a small window at 192 DPI keeps 12 points
      {112, 96, 16},   // the control panel's preview
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionTextHeight(c.monitor_height, c.dpi), c.expected) << c.monitor_height << " at " << c.dpi;
  }
}

TEST(SlideCaptions, SitInTheChosenCornerInsideTheSlideOnEveryMonitor) {
  struct Case {
    Size monitor;
    int32_t dpi;
    Size slide;  // the slide's prepared pixels, as whole placement gives them
  } cases[] = {
      {{1920, 1080}, 96, {1440, 1080}}, {{3840, 2160}, 96, {3840, 2160}}, {{3840, 2160}, 192, {2880, 2160}},
      {{1366, 768}, 96, {1024, 768}},   {{1080, 1920}, 96, {1080, 810}},  {{1280, 800}, 192, {600, 800}},
  };
  BoxTextRaster raster;
  for (const Case& c : cases) {
    const int32_t height = CaptionTextHeight(c.monitor.height, c.dpi);
    const Rect within{0, 0, c.slide.width, c.slide.height};
    for (const std::string& text : std::vector<std::string>{"Pier", std::string(300, 'x')}) {
      const int32_t max_width = CaptionMaxTextWidth(within, height);
      const TextMask mask = raster.Draw(text, height, max_width);
      for (CaptionCorner corner : kCorners) {
        const CaptionPlace place = PlaceCaption(within, Size{mask.width, mask.height}, height, corner);
        SCOPED_TRACE(testing::Message() << c.monitor.width << "x" << c.monitor.height << " at " << c.dpi << ", "
                                        << text.size() << " characters, corner " << int(corner));
        ASSERT_TRUE(Inside(place.plate, within));
        EXPECT_TRUE(Inside(place.text, place.plate));
        EXPECT_EQ(place.text.bottom - place.text.top, height);
        const bool left = corner == CaptionCorner::kBottomLeft || corner == CaptionCorner::kTopLeft;
        const bool top = corner == CaptionCorner::kTopLeft || corner == CaptionCorner::kTopRight;
        EXPECT_EQ(left ? place.plate.left - within.left : within.right - place.plate.right, height / 2);
        EXPECT_EQ(top ? place.plate.top - within.top : within.bottom - place.plate.bottom, height / 2);
      }
    }
  }
  // A slide too small for a line leaves no room at all.
  EXPECT_TRUE(PlaceCaption(Rect{0, 0, 200, 20}, Size{50, 16}, 16, CaptionCorner::kTopLeft).plate.IsEmpty());
}

std::shared_ptr<const Image> Grey(int32_t width, int32_t height) {
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  image->pixels.assign(size_t(width) * size_t(height), 0x808080);
  return image;
}

TEST(SlideCaptions, DrawAPlateAndWhiteTextOnACopyOnceForEachSlide) {
  BoxTextRaster raster;
  SlideCaptions captions({"Pier", "", "Harbour"}, CaptionCorner::kBottomLeft, raster, 1080, 96);
  const auto grey = Grey(1440, 1080);
  const auto shown = captions.Captioned(1, grey, Rect{0, 0, 1440, 1080});
  ASSERT_NE(shown, grey);
  EXPECT_EQ(grey->pixels, Grey(1440, 1080)->pixels);  // the slide's own pixels stay as they were
  // Text 36 high and 4 x 18 wide, padded 18 and 6, 18 from the corner.
  const Rect plate{18, 1080 - 18 - 48, 18 + 72 + 36, 1080 - 18};
  for (int32_t y = 0; y < 1080; y += 3) {
    for (int32_t x = 0; x < 1440; x += 3) {
      const bool on_text = x >= plate.left + 18 && x < plate.right - 18 && y >= plate.top + 6 && y < plate.bottom - 6;
      const uint32_t expected = on_text ? 0xFFFFFF : plate.Contains(x, y) ? 0x353535 : 0x808080;
      ASSERT_EQ(shown->At(x, y), expected) << x << ", " << y;
    }
  }
  EXPECT_EQ(captions.Captioned(1, grey, Rect{0, 0, 1440, 1080}), shown);
  EXPECT_EQ(raster.draws.load(), 1);
  // No caption, or no room for one: the slide's pixels as they are.
  EXPECT_EQ(captions.Captioned(2, grey, Rect{0, 0, 1440, 1080}), grey);
  EXPECT_EQ(captions.Captioned(4, grey, Rect{0, 0, 1440, 1080}), grey);
  const auto small = Grey(60, 30);
  EXPECT_EQ(captions.Captioned(3, small, Rect{0, 0, 60, 30}), small);
}

// The classic steps draw the slide with its caption, inside its rectangle.
TEST(SlideCaptions, ComeInWithAClassicSlide) {
  test::FakeSource source;
  source.slides.push_back(std::make_unique<test::FakePicture>(640, 480));
  source.settings.effect = kEffectCut;
  BoxTextRaster raster;
  SlideCaptions captions({"Pier"}, CaptionCorner::kTopRight, raster, 600, 96);
  SoftwareCanvas canvas(800, 600, kWindowColor);
  test::ScriptedSleeper sleeper;
  test::ScriptedRandom random;
  DecodedSlides decoded;
  AnimationContext context;
  context.canvas = &canvas;
  context.source = &source;
  context.sleeper = &sleeper;
  context.random = &random;
  context.decoded = &decoded;
  context.captions = &captions;
  context.slide_number = 1;
  context.slide_rect = Rect{80, 60, 720, 540};
  RunTransition(true, context);
  // Text 20 high (600 / 30), 4 x 10 wide, its plate 10 from the slide's top right.
  const Image& screen = canvas.Pixels();
  EXPECT_EQ(screen.At(720 - 10 - 10 - 1, 60 + 10 + 3), 0xFFFFFFu);
  EXPECT_EQ(screen.At(720 - 10 - 10 - 40, 60 + 10 + 3 + 19), 0xFFFFFFu);
  EXPECT_NE(screen.At(720 - 10 - 10 - 41, 60 + 10 + 3), 0xFFFFFFu);
  EXPECT_EQ(screen.At(720 - 5, 60 + 5), test::FakePicture::PixelValue(1, 635, 5, 640));
}

}  // namespace
}  // namespace diascope
