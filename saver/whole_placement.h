#pragma once
// The placement that shows every slide whole, for shows that ask for it.
#include <cstdint>

#include "platform/geometry.h"
#include "saver/animator_core.h"

namespace diascope {

// Places a pw x ph picture on an sw x sh screen by mode, then maps that place
// into a W x H window, as SlideGeometry does, except that nothing is cut off:
// a picture larger than the screen either way is shrunk, proportions kept, to
// fit it, and a picture that then touches the screen in one direction is
// centred along the other (mode 1: placed at random along it). Mode 3 always
// fills the screen. Mode 1 draws two numbers from random (x, then y); the other
// modes draw none. Throws Exception for an empty screen, or a 0 x 0 picture in
// "Scale to Fit".
Rect WholeSlideGeometry(int32_t pw, int32_t ph, int32_t sw, int32_t sh, int32_t W, int32_t H, uint8_t mode,
                        RandomSource& random);

}  // namespace diascope
