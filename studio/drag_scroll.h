#pragma once
// A list scrolled while pictures are dragged within it: held at or beyond
// its top or bottom edge, the pointer scrolls the rows on, faster the
// further out it is, so that a place not in view can be reached.
#include <cstdint>

namespace diascope {

// How often a list held so scrolls.
constexpr uint32_t kDragScrollPeriodMs = 100;

// The rows to scroll by at one tick (negative: up) for a pointer at height
// `y` over rows shown from `top` to `bottom` (the list's rows, not its
// header), each `row_height` tall; 0 when the pointer is clear of both
// edges. The edge reaches half a row into the rows.
int32_t DragScrollRows(int32_t y, int32_t top, int32_t bottom, int32_t row_height);

}  // namespace diascope
