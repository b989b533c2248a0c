#pragma once
// Where a slide goes on the saver window.
#include <cstdint>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "saver/animator_core.h"
#include "settings/show_options.h"

namespace diascope {

// Places a pw x ph picture on an sw x sh screen by mode, then maps that place
// into a W x H window. Mode 1 draws two numbers from random (x, then y); the other
// modes draw none. Throws Exception when a division has nothing to divide by
// (a 0 x 0 picture in "Scale to Fit", or an empty screen).
Rect SlideGeometry(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H, uint8_t mode,
                   RandomSource& random);

// Where picture goes on the context's window, taking any numbers from random.
Rect PlaceOnWindow(const AnimationContext& context, const Picture& picture, RandomSource& random);

// Sets context.slide_rect for the context's slide.
void PlaceSlide(AnimationContext& context);

}  // namespace diascope
