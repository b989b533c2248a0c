/*
 * Darkens one rectangle of an image in place, then blends a white text mask over it. Both passes
 * cut their rectangle to the image before indexing its rows. The plate must come first, or the
 * text would be darkened with it.
 */
#include "saver/text_plate.h"

namespace diascope {
namespace {

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

void DrawTextPlate(Image& pixels, const TextMask& text, const Rect& plate_rect, const Rect& text_rect) {
  const Rect bounds{0, 0, pixels.width, pixels.height};
  const Rect plate = Intersect(plate_rect, bounds);
  for (int32_t y = plate.top; y < plate.bottom; ++y) {
    uint32_t* row = pixels.pixels.data() + size_t(y) * size_t(pixels.width);
    for (int32_t x = plate.left; x < plate.right; ++x) {
      const uint32_t p = row[x];
      // 106 of 256 stays, so a white channel drops from 255 to 105.
      const uint32_t keep = 256 - kPlateDarkening;
      row[x] = ((Channel(p, 16) * keep >> 8) << 16) | ((Channel(p, 8) * keep >> 8) << 8) | (Channel(p, 0) * keep >> 8);
    }
  }
  const Rect drawn = Intersect(Rect{text_rect.left, text_rect.top, text_rect.left + text.width,
                                    text_rect.top + text.height},
                               Intersect(text_rect, bounds));
  for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
    uint32_t* row = pixels.pixels.data() + size_t(y) * size_t(pixels.width);
    for (int32_t x = drawn.left; x < drawn.right; ++x) {
      // Counted from the uncut corner, so text cut at the left or top keeps its place.
      const uint32_t a = text.At(x - text_rect.left, y - text_rect.top);
      if (a == 0) continue;
      const uint32_t p = row[x];
      // Moves c towards 255 by a/255, rounded: c 100 with a 128 gives 178.
      auto lit = [a](uint32_t c) { return c + ((255 - c) * a + 127) / 255; };
      row[x] = (lit(Channel(p, 16)) << 16) | (lit(Channel(p, 8)) << 8) | lit(Channel(p, 0));
    }
  }
}

}  // namespace diascope
