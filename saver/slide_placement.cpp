/*
 * Works out the rectangle a picture takes on the saver window. PlaceSlide stores what
 * PlaceOnWindow returns, and PlaceOnWindow takes the window from the canvas and the screen and
 * settings from the show's source. PlacedGeometry then picks the rule; under the classic one,
 * SlideGeometry lays the picture out in screen pixels and MapToWindow scales that place to the
 * window, so a small window shows the screen in miniature.
 */
#include "saver/slide_placement.h"

#include <limits>

#include "saver/pair_picture.h"
#include "saver/slide_show_source.h"
#include "saver/whole_placement.h"

namespace diascope {

namespace placement_detail {

int64_t Quotient(int64_t a, int64_t b) {
  if (b == 0) throw Exception("Division by zero");
  return a / b;
}

// Pictures are capped far below this, but the window size comes from outside.
int32_t Narrow(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

}  // namespace placement_detail

using namespace placement_detail;

Rect SlideGeometry(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H, uint8_t mode,
                   RandomSource& random) {
  // Products are taken in 64 bits so that no side size can overflow them.
  int64_t x = 0, y = 0, w = pw, h = ph;
  // A picture that reaches the screen's size on either side skips the modes and stays unscaled at
  // the top left: 1000 x 1080 on 1920 x 1080 keeps x and y at 0.
  if (pw < sw && ph < sh) {
    switch (mode) {
      case kScaleCentered:
        x = (int64_t{sw} - pw) >> 1;
        y = (int64_t{sh} - ph) >> 1;
        break;
      case kScaleRandomPosition:
        x = random.Below(sw - pw);
        y = random.Below(sh - ph);
        break;
      case kScaleToFit:
        // Cross-multiplied to compare the shapes without rounding. For 400 x 200 on 1000 x 800,
        // 200000 <= 320000, so the width fills the screen, h is 500 and y is 150.
        if (int64_t{ph} * sw <= int64_t{pw} * sh) {
          w = sw;
          h = Quotient(int64_t{ph} * sw, pw);
          y = (sh - h) >> 1;
        } else {
          h = sh;
          w = Quotient(int64_t{pw} * sh, ph);
          x = (sw - w) >> 1;
        }
        break;
      case kStretchToFit:
        w = sw;
        h = sh;
        break;
      default:
        break;
    }
  }
  return MapToWindow(x, y, w, h, sw, sh, W, H);
}

Rect placement_detail::MapToWindow(int64_t x, int64_t y, int64_t w, int64_t h, int32_t sw, int32_t sh, int32_t W,
                                   int32_t H) {
  // Each edge is scaled and cut to a whole pixel by itself. With x 760 and w 400 on a 1920 screen,
  // a 200 wide window gets edges 79 and 120.
  return Rect{Narrow(Quotient(x * W, sw)), Narrow(Quotient(y * H, sh)), Narrow(Quotient((x + w) * W, sw)),
              Narrow(Quotient((y + h) * H, sh))};
}

Rect PlacedGeometry(Placement placement, int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H,
                    uint8_t mode, RandomSource& random) {
  return placement == Placement::kWhole ? WholeSlideGeometry(pw, ph, sw, sh, W, H, mode, random)
                                        : SlideGeometry(pw, ph, sw, sh, W, H, mode, random);
}

Rect PlaceOnWindow(const AnimationContext& context, const Picture& picture, RandomSource& random) {
  const SlideShowSource& source = *context.source;
  const Size window = context.canvas->ClientSize();
  const Size screen = source.ScreenSize();
  const ShowSettings settings = source.Settings();
  return PlacedGeometry(settings.placement, picture.Width(), picture.Height(), screen.width, screen.height,
                        window.width, window.height, settings.scaling, random);
}

void PlaceSlide(AnimationContext& context) {
  context.slide_rect = PlaceOnWindow(context, ShownSlide(context), *context.random);
}

}  // namespace diascope
