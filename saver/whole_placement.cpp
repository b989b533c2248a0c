#include "saver/whole_placement.h"

#include "saver/slide_placement.h"
#include "settings/show_options.h"

namespace diascope {

using placement_detail::MapToWindow;
using placement_detail::Quotient;

Rect WholeSlideGeometry(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H, uint8_t mode,
                        RandomSource& random) {
  if (mode == kStretchToFit) return MapToWindow(0, 0, sw, sh, sw, sh, W, H);
  int64_t w = pw, h = ph;
  const bool larger = pw > sw || ph > sh;
  // Shrinks a larger picture, or enlarges a smaller one in "Scale to Fit", until
  // it touches the screen; products in 64 bits so that no side can overflow them.
  if (larger || (mode == kScaleToFit && pw < sw && ph < sh)) {
    if (int64_t{ph} * sw <= int64_t{pw} * sh) {
      w = sw;
      h = Quotient(int64_t{ph} * sw, pw);
    } else {
      h = sh;
      w = Quotient(int64_t{pw} * sh, ph);
    }
  }
  int64_t x = (sw - w) >> 1, y = (sh - h) >> 1;
  if (mode > kStretchToFit) {
    x = y = 0;  // modes of no meaning keep the top-left corner, as everywhere
  } else if (mode == kScaleRandomPosition) {
    // Along a direction the picture fills, the only place is 0.
    x = random.Below(int32_t(sw - w));
    y = random.Below(int32_t(sh - h));
  }
  return MapToWindow(x, y, w, h, sw, sh, W, H);
}

}  // namespace diascope
