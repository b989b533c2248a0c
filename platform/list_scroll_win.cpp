/*
 * Finds where a report list shows its rows on the screen, brings a point into that area and
 * scrolls by whole rows. ListRowHeight turns a number of rows into the pixels the scroll message
 * takes.
 */
#include <windows.h>
#include <commctrl.h>

#include "platform/list_scroll_win.h"

#include <algorithm>

namespace diascope {

RECT ListRowsArea(HWND list) {
  RECT area{};
  ::GetClientRect(list, &area);
  ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&area), 2);
  // https://learn.microsoft.com/windows/win32/controls/lvm-getheader
  HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
  RECT bar{};
  if (header && ::IsWindowVisible(header) && ::GetWindowRect(header, &bar)) area.top = std::max(area.top, bar.bottom);
  return area;
}

int ListRowHeight(HWND list) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-getitemrect
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  // An empty list has no row to measure; the 0 returned makes ScrollListRows scroll by nothing.
  if (::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) < 1 ||
      !::SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
    return 0;
  }
  return int(row.bottom - row.top);
}

void ScrollListRows(HWND list, int rows) {
  // https://learn.microsoft.com/windows/win32/controls/lvm-scroll
  // A report list scrolls by whole rows, the pixels given rounded to them.
  ::SendMessageA(list, LVM_SCROLL, 0, LPARAM(rows * ListRowHeight(list)));
}

POINT IntoListRows(HWND list, POINT screen) {
  const RECT area = ListRowsArea(list);
  // std::clamp needs its low bound no higher than its high one, which an empty area would break.
  if (area.right <= area.left || area.bottom <= area.top) return screen;
  // Right and bottom lie just outside the area: between 100 and 300, an x of 350 becomes 299.
  return POINT{std::clamp(screen.x, area.left, area.right - 1), std::clamp(screen.y, area.top, area.bottom - 1)};
}

}  // namespace diascope
