#pragma once
// A drawing surface in client coordinates. Every call carries all it draws with,
// so callers never save or restore canvas state and no clip outlives a call.
#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/picture.h"

namespace diascope {

// 0x00RRGGBB, the layout of Image pixels.
using Color = uint32_t;

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual Size ClientSize() const = 0;
  // Fills rect (cut at the canvas edge) with a solid colour.
  virtual void FillRect(const Rect& rect, Color color) = 0;
  // Draws the decoded picture stretched over dest, changing only the pixels inside
  // clip (and inside the canvas). Source pixels are chosen by StretchSourceIndex, so
  // a clipped draw equals the same region of the unclipped one.
  virtual void StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) = 0;
  // Puts frame's pixels unscaled with their top left at (x, y), changing only
  // the pixels inside clip (and inside the canvas), in one copy: a frame
  // composed in memory reaches the screen whole.
  virtual void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) = 0;
  // Selects and realises a palette as the foreground palette; it stays selected.
  virtual void SelectPalette(const std::vector<PaletteEntry>& palette) = 0;
};

// The canvas pixels a PutFrame changes: where the frame lies, inside clip and
// the canvas; empty when the frame has no pixels.
Rect FramePutArea(const Image& frame, int32_t x, int32_t y, const Rect& clip, Size canvas);

}  // namespace diascope
