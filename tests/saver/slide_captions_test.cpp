// Captions on the slides: their size on monitors of several sizes and DPIs,
// their place in the slide's rectangle, and their pixels on the way in.
#include "saver/slide_captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/software_canvas.h"
#include "saver/decoded_slides.h"
#include "saver/pair_picture.h"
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

// A classic show of Cut on an 800 x 600 canvas, at slide 1.
struct ClassicShow {
  explicit ClassicShow(SlideCaptions& captions) {
    source.settings.effect = kEffectCut;
    context.canvas = &canvas;
    context.source = &source;
    context.sleeper = &sleeper;
    context.random = &random;
    context.decoded = &decoded;
    context.captions = &captions;
    context.slide_number = 1;
  }
  test::FakeSource source;
  SoftwareCanvas canvas{800, 600, kWindowColor};
  test::ScriptedSleeper sleeper;
  test::ScriptedRandom random;
  PairSlides pairs;  // outlives the decoded slides, which may hold a pair
  DecodedSlides decoded;
  AnimationContext context;
};

// The classic steps draw the slide with its caption, inside its rectangle.
TEST(SlideCaptions, ComeInWithAClassicSlide) {
  BoxTextRaster raster;
  SlideCaptions captions({"Pier"}, CaptionCorner::kTopRight, raster, 600, 96);
  ClassicShow show(captions);
  show.source.slides.push_back(std::make_unique<test::FakePicture>(640, 480));
  show.context.slide_rect = Rect{80, 60, 720, 540};
  RunTransition(true, show.context);
  // Text 20 high (600 / 30), 4 x 10 wide, its plate 10 from the slide's top right.
  const Image& screen = show.canvas.Pixels();
  EXPECT_EQ(screen.At(720 - 10 - 10 - 1, 60 + 10 + 3), 0xFFFFFFu);
  EXPECT_EQ(screen.At(720 - 10 - 10 - 40, 60 + 10 + 3 + 19), 0xFFFFFFu);
  EXPECT_NE(screen.At(720 - 10 - 10 - 41, 60 + 10 + 3), 0xFFFFFFu);
  EXPECT_EQ(screen.At(720 - 5, 60 + 5), test::FakePicture::PixelValue(1, 635, 5, 640));
}

// The white of the text in each half of a pair drawn by the classic steps;
// an empty rectangle for a half without.
std::vector<Rect> TextInEachHalf(const std::vector<std::string>& texts, CaptionCorner corner) {
  BoxTextRaster raster;
  SlideCaptions captions(texts, corner, raster, 600, 96);
  ClassicShow show(captions);
  for (uint32_t seed : {1u, 2u}) show.source.slides.push_back(std::make_unique<test::FakePicture>(300, 400, true, seed));
  show.source.settings.placement = Placement::kWhole;
  show.source.settings.scaling = kScaleToFit;
  show.context.pairs = &show.pairs;
  show.context.partner_number = 2;
  show.context.slide_rect = Rect{0, 0, 800, 600};
  RunTransition(true, show.context);
  const Image& screen = show.canvas.Pixels();
  std::vector<Rect> found;
  for (int32_t half = 0; half < 2; ++half) {
    Rect box{};
    for (int32_t y = 0; y < 600; ++y) {
      for (int32_t x = half * 400; x < half * 400 + 400; ++x) {
        if (screen.At(x, y) != 0xFFFFFFu) continue;
        box = box.IsEmpty() ? Rect{x, y, x + 1, y + 1}
                            : Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                   std::max(box.bottom, y + 1)};
      }
    }
    found.push_back(box);
  }
  return found;
}

// Each slide of a pair (placed at 0,33-400,566 and 400,33-800,566) shows its
// own caption in the corner of its own rectangle: text 40 x 20 on a plate
// padded 10 and 3, 10 from the slide's edges.
TEST(SlideCaptions, EachSlideOfAPairHasItsOwnInItsOwnCorner) {
  struct Case {
    CaptionCorner corner;
    Rect left;
  } cases[] = {
      {CaptionCorner::kBottomRight, {340, 533, 380, 553}},
      {CaptionCorner::kBottomLeft, {20, 533, 60, 553}},
      {CaptionCorner::kTopLeft, {20, 46, 60, 66}},
      {CaptionCorner::kTopRight, {340, 46, 380, 66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.corner));
    const Rect right{c.left.left + 400, c.left.top, c.left.right + 400, c.left.bottom};
    EXPECT_EQ(TextInEachHalf({"Pier", "Dock"}, c.corner), (std::vector<Rect>{c.left, right}));
  }
  // The second slide without a caption: the first's alone, in its own half.
  EXPECT_EQ(TextInEachHalf({"Pier", ""}, CaptionCorner::kBottomRight),
            (std::vector<Rect>{Rect{340, 533, 380, 553}, Rect{}}));
  EXPECT_EQ(TextInEachHalf({"", "Dock"}, CaptionCorner::kBottomLeft),
            (std::vector<Rect>{Rect{}, Rect{420, 533, 460, 553}}));
}

}  // namespace
}  // namespace diascope
