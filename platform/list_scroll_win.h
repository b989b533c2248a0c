#pragma once
// A report list's rows as a drag scrolls them: where they are shown, how
// tall one is, and scrolling by whole rows.
#include <windows.h>

namespace diascope {

// The part of the list that shows rows (its client area under the header),
// in screen pixels.
RECT ListRowsArea(HWND list);
// One row's height in pixels; 0 without rows.
int ListRowHeight(HWND list);
// Scrolls `rows` rows down (negative: up), as far as there are rows.
void ScrollListRows(HWND list, int rows);
// The point moved into the rows' area, so that a pointer above or below
// the list is taken at the row shown at that edge.
POINT IntoListRows(HWND list, POINT screen);

}  // namespace diascope
