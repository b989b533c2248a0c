/*
 * Turns a point into an insertion index, then that index into a marker bar; neighbouring cells
 * share a row only when their tops are equal.
 */
#include "platform/grid_gap.h"

namespace diascope {

size_t GridGapAt(const std::vector<Rect>& cells, int x, int y) {
  if (cells.empty()) return 0;
  // The row: the last whose top is at or above the point (the first when the
  // point is above them all).
  size_t row_start = 0;
  for (size_t i = 1; i < cells.size(); ++i) {
    if (cells[i].top != cells[i - 1].top && cells[i].top <= y) row_start = i;
  }
  size_t row_end = row_start;
  int32_t row_bottom = cells[row_start].bottom;
  while (row_end < cells.size() && cells[row_end].top == cells[row_start].top) {
    // Cells in a row may differ in height, so the tallest decides where the row ends.
    row_bottom = std::max(row_bottom, cells[row_end].bottom);
    ++row_end;
  }
  if (row_end == cells.size() && y >= row_bottom) return cells.size();
  for (size_t i = row_start; i < row_end; ++i) {
    if (x < (cells[i].left + cells[i].right) / 2) return i;
  }
  // Unless this is the last row, this index is the next row's first cell, so GridGapMark draws the
  // bar there.
  return row_end;
}

Rect GridGapMark(const std::vector<Rect>& cells, size_t gap, int thickness) {
  if (cells.empty()) return {};
  int32_t middle = 0;
  Rect beside{};
  if (gap >= cells.size()) {
    beside = cells.back();
    middle = beside.right;
  } else {
    beside = cells[gap];
    middle = beside.left;
    // Right edge 100 and left edge 110 give 105; a thickness of 4 then spans 103 to 107.
    if (gap > 0 && cells[gap - 1].top == beside.top) middle = (cells[gap - 1].right + beside.left) / 2;
  }
  const int32_t left = middle - thickness / 2;
  return Rect{left, beside.top, left + thickness, beside.bottom};
}

}  // namespace diascope
