/*
 * Checks that ChangedArea, given two frame descriptions, names a rectangle outside which the
 * composed pixels stay the same, and that it stays small enough to be worth having. The first test
 * steps each motion through time, composes every description in full with ComposeFrame and
 * compares neighbouring frames pixel by pixel, so the pixels rather than the descriptions decide.
 * The second hands hand-built descriptions straight to ChangedArea and expects exact rectangles
 * for changes of picture, background, layer and overlay; nothing is composed there.
 */
#include "saver/frame_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "saver/frame_compositor.h"
#include "saver/pan_and_zoom.h"
#include "saver/slide_show_source.h"
#include "saver/smooth_effects.h"
#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FakePicture;

constexpr Size kFrame{400, 300};
const Rect kSlide{40, 30, 360, 270};  // a 320 x 240 slide with black bars around it
constexpr Size kPixels{320, 240};
constexpr int kSteps = 24;

Image Composed(const FrameDescription& d, const Image& current, const Image& next) {
  // Starts from a fresh zeroed frame each time, so no pixel can carry over from the step before
  // and hide a difference.
  Image frame{kFrame.width, kFrame.height, std::vector<uint32_t>(size_t(kFrame.width) * kFrame.height)};
  ComposeFrame(d, &current, &next, frame);
  return frame;
}

// The first pixel outside area where the frames differ, as text; empty when none.
std::string DiffersOutside(const Image& a, const Image& b, const Rect& area) {
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x)
      if (!area.Contains(x, y) && a.At(x, y) != b.At(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return {};
}

struct Motion {
  const char* name;
  std::function<FrameDescription(double)> describe;
  // The largest share of the frame a step may change: the savings the put has.
  double most;
};

TEST(ChangedArea, EveryStepOfEachMotionChangesNothingOutsideItsArea) {
  const FakePicture current(kPixels.width, kPixels.height, false, 1), next(kPixels.width, kPixels.height, false, 2);
  const auto scene = [](int32_t effect, bool in) {
    TransitionScene s;
    s.effect = effect;
    s.in = in;
    s.current = s.next = SlideView{kSlide, WholePicture(kPixels)};
    s.duration_ms = 2000;
    s.seed = 7;
    s.background = kWindowColor;
    // Captures the scene by value, since s is gone by the time the motion is asked for its frames.
    return [s](double t) { return DescribeTransition(s, t); };
  };
  const Size pz_pixels = PanZoomPreparedSize(kPixels);
  const FakePicture panned(pz_pixels.width, pz_pixels.height, false, 3);
  const PanZoomPath path = ChoosePanZoom(kPixels, 11);
  const double frame_pixels = double(kFrame.width) * kFrame.height;
  // 76,800 slide pixels of the frame's 120,000 give 0.64. A wipe step may then change 0.64 / 24 +
  // 0.01, about 0.037: its edge moves 13.3 columns on average, and 14 whole columns of 240 pixels
  // are 0.028, so the slack takes up the rounding.
  const double slide_share = double(kPixels.width) * kPixels.height / frame_pixels;
  const Motion motions[] = {
      // A wipe's edge moves a step's share of the slide.
      {"wipe left-right in", scene(kEffectWipeLeftRight, true), slide_share / kSteps + 0.01},
      {"wipe top-bottom out", scene(kEffectWipeTopBottom, false), slide_share / kSteps + 0.01},
      // A 3 x 3 grid at 2 s: a step fades two tiles at most, side by side in
      // zigzag order (their edges rounded); scattered ones anywhere.
      {"zigzag tiles in", scene(kEffectZigZagTiles, true), 2.0 / 9 * slide_share + 0.01},
      {"random tiles out", scene(kEffectRandomTiles, false), slide_share},
      {"slide left-right", scene(kEffectSlideLeftRight, true), 1.0},
      {"slide top-bottom", scene(kEffectSlideTopBottom, true), 1.0},
      {"zoom in", scene(kEffectZoom, true), slide_share},
      {"zoom out", scene(kEffectZoom, false), slide_share},
      // The bars around the slide stay as they are.
      {"cross-fade", scene(kEffectCrossFade, true), slide_share},
      {"pan and zoom", [&](double t) { return DescribePanZoomSustain(kSlide, path, t, kWindowColor); }, slide_share},
  };
  for (const Motion& m : motions) {
    SCOPED_TRACE(m.name);
    // Pan and zoom draws from the picture of the prepared size; passing it as both current and
    // next means a layer finds it whichever of the two it names.
    const bool pans = std::string(m.name) == "pan and zoom";
    const Image& shown = pans ? panned.Pixels() : current.Pixels();
    const Image& coming = pans ? panned.Pixels() : next.Pixels();
    FrameDescription before = m.describe(0);
    Image before_frame = Composed(before, shown, coming);
    double largest = 0;
    for (int k = 1; k <= kSteps; ++k) {
      const FrameDescription after = m.describe(double(k) / kSteps);
      const Image after_frame = Composed(after, shown, coming);
      const Rect area = ChangedArea(before, after, true, true, kFrame);
      ASSERT_EQ(DiffersOutside(before_frame, after_frame, area), "") << "step " << k << ", area " << area;
      largest = std::max(largest, double(area.right - area.left) * (area.bottom - area.top) / frame_pixels);
      // Each step is measured against the one just before it, not against the start, so the area
      // covers a single step's change.
      before = after;
      before_frame = after_frame;
    }
    // A motion that changed nothing would pass the pixel check with empty areas; this makes sure
    // that something moved.
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, m.most);
  }
}

TEST(ChangedArea, ATableOfChangesBesidesTheMotion) {
  FrameLayer slide{LayerPicture::kCurrent, WholePicture(kPixels), kSlide, kSlide, 255};
  FrameDescription plain;
  plain.layers = {slide};
  FrameDescription dark = plain;
  dark.background = 0x202020;
  FrameDescription none;
  const auto mask = std::make_shared<const TextMask>();
  FrameDescription clocked = plain;
  clocked.overlays.push_back(FrameOverlay{Rect{300, 10, 350, 25}, Rect{305, 12, 360, 22}, mask});
  FrameDescription moved = clocked;
  // Only the plate moves, five pixels to the left; the text's box and the shared mask stay as they
  // were. The area expected below reaches from the new plate's left edge, 295, to the text's right
  // edge, 360.
  moved.overlays[0].plate = Rect{295, 10, 345, 25};
  const Rect whole{0, 0, kFrame.width, kFrame.height};
  struct Case {
    const char* name;
    const FrameDescription& before;
    const FrameDescription& after;
    bool same_current;
    Rect changed;
  } cases[] = {
      {"nothing", plain, plain, true, Rect{}},
      {"another picture at the same place", plain, plain, false, kSlide},
      {"the background's colour", plain, dark, true, whole},
      {"a layer gone", plain, none, true, kSlide},
      // The text reaches past its plate.
      {"the clock comes", plain, clocked, true, Rect{300, 10, 360, 25}},
      {"the clock moves", clocked, moved, true, Rect{295, 10, 360, 25}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangedArea(c.before, c.after, c.same_current, true, kFrame), c.changed) << c.name;
  }
}

}  // namespace
}  // namespace diascope
