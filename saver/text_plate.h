#pragma once
// Text on a dark plate, the way captions and the clock read on any picture.
#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/text_raster.h"

namespace diascope {

// Darkens plate and lays text (its top left at text_rect's, cut to it) over
// it in white, both cut to the pixels.
void DrawTextPlate(Image& pixels, const TextMask& text, const Rect& plate, const Rect& text_rect);

}  // namespace diascope
