#pragma once
// Text on a dark plate, the way captions and the clock read on any picture.
#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/text_raster.h"

namespace diascope {

// The plate takes this much (of 256) of the light below away: white text
// reads on snow as on night.
constexpr uint32_t kPlateDarkening = 150;

// Darkens plate and lays text (its top left at text_rect's, cut to it) over
// it in white, both cut to the pixels.
void DrawTextPlate(Image& pixels, const TextMask& text, const Rect& plate, const Rect& text_rect);

}  // namespace diascope
