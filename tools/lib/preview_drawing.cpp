/*
 * Places a picture on a canvas with the player's own geometry and draws it there over a canvas
 * filled with the window's colour.
 */
#include "tools/lib/preview_drawing.h"

#include "saver/slide_placement.h"
#include "saver/slide_show_source.h"

namespace diascope {

Rect PlaceOnScreen(const Picture& picture, Size screen, Placement placement, uint8_t scaling, RandomSource& random) {
  return PlacedGeometry(placement, picture.Width(), picture.Height(), screen.width, screen.height, screen.width,
                        screen.height, scaling, random);
}

void DrawAtRest(SoftwareCanvas& canvas, Picture& picture, Placement placement, uint8_t scaling,
                RandomSource& random) {
  const Size screen = canvas.ClientSize();
  const Rect at = PlaceOnScreen(picture, screen, placement, scaling, random);
  // The place is worked out first because the decode is chosen for its width and height, here the
  // differences of the edges.
  picture.Decode(DecodeForDrawing(at.right - at.left, at.bottom - at.top));
  canvas.FillRect(Rect{0, 0, screen.width, screen.height}, kWindowColor);
  canvas.StretchDraw(picture, at, Rect{0, 0, screen.width, screen.height});
}

}  // namespace diascope
