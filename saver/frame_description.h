#pragma once
// One frame of smooth motion as data: a few layers over a background colour,
// so the software compositor and a graphics-card path draw the same picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/text_raster.h"

namespace diascope {

// Which prepared pixels a layer shows; kFill is the background colour itself,
// used to fade a region towards it.
enum class LayerPicture : uint8_t { kCurrent, kNext, kFill };

// A rectangle in a picture's prepared pixels. Fractional, so a slow pan moves
// by less than a pixel a frame instead of jumping a whole one.
struct SourceRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

inline SourceRect WholePicture(Size pixels) { return SourceRect{0, 0, double(pixels.width), double(pixels.height)}; }

// source stretched over dest, drawn only inside clip, blended over what is
// below at opacity (255 opaque).
struct FrameLayer {
  LayerPicture picture = LayerPicture::kCurrent;
  SourceRect source;
  Rect dest;
  Rect clip;
  uint8_t opacity = 255;
};

// Text on a dark plate over everything (the clock), in frame coordinates.
struct FrameOverlay {
  Rect plate;
  Rect text;
  std::shared_ptr<const TextMask> mask;
};

struct FrameDescription {
  Color background = 0;
  std::vector<FrameLayer> layers;  // bottom first
  std::vector<FrameOverlay> overlays = {};  // over the layers
};

}  // namespace diascope
