#pragma once
// Where a dragged picture goes in a grid of cells laid out in rows, left to
// right and top to bottom, and where the gap it goes to is marked.
#include <cstddef>
#include <vector>

#include "platform/geometry.h"

namespace diascope {

// The gap nearest (x, y), as the cell it comes before: in the row the point
// is level with (between two rows, the upper one), before the first cell whose
// middle lies right of it; past a row's last cell, after it; below every row,
// after the last cell.
size_t GridGapAt(const std::vector<Rect>& cells, int x, int y);

// The bar, `thickness` wide, marking the gap before cell `gap` (the number of
// cells: after the last): midway between it and the cell before in the same
// row, else at its left edge, or at the right edge of the last cell. Empty
// for no cells.
Rect GridGapMark(const std::vector<Rect>& cells, size_t gap, int thickness);

}  // namespace diascope
