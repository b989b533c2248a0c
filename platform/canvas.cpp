/*
 * Cuts a frame's placed rectangle to the clip and the canvas; a frame whose pixel count disagrees
 * with its width and height yields an empty one.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <limits>

namespace diascope {

Rect FramePutArea(const Image& frame, int32_t x, int32_t y, const Rect& clip, Size canvas) {
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() != size_t(frame.width) * size_t(frame.height)) {
    return Rect{};
  }
  // Summed in 64 bits and capped: from 2147483600, a length of 100 ends at 2147483647 instead of
  // overflowing.
  const auto end = [](int32_t from, int32_t length) {
    return int32_t(std::min<int64_t>(int64_t{from} + length, std::numeric_limits<int32_t>::max()));
  };
  const Rect placed{x, y, end(x, frame.width), end(y, frame.height)};
  const Rect area = Intersect(Intersect(placed, clip), Rect{0, 0, canvas.width, canvas.height});
  return area.IsEmpty() ? Rect{} : area;
}

}  // namespace diascope
