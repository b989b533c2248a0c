#pragma once
// Where a slide goes on the saver window.
#include <cstdint>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "saver/animator_core.h"
#include "payload/show_options_block.h"
#include "settings/show_options.h"

namespace diascope {

// Places a pw x ph picture on an sw x sh screen by mode, then maps that place
// into a W x H window. Mode 1 draws two numbers from random (x, then y); the other
// modes draw none. Throws Exception when a division has nothing to divide by
// (a 0 x 0 picture in "Scale to Fit", or an empty screen).
Rect SlideGeometry(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H, uint8_t mode,
                   RandomSource& random);

// The rule the show asked for: SlideGeometry or WholeSlideGeometry.
Rect PlacedGeometry(Placement placement, int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H,
                    uint8_t mode, RandomSource& random);

namespace placement_detail {
int64_t Quotient(int64_t a, int64_t b);
// An x, y, w x h place on an sw x sh screen, in a W x H window.
Rect MapToWindow(int64_t x, int64_t y, int64_t w, int64_t h, int32_t sw, int32_t sh, int32_t W, int32_t H);
}  // namespace placement_detail

// Where picture goes on the context's window, taking any numbers from random.
Rect PlaceOnWindow(const AnimationContext& context, const Picture& picture, RandomSource& random);

// Sets context.slide_rect for the context's slide.
void PlaceSlide(AnimationContext& context);

}  // namespace diascope
