/*
 * Gathers the monitors' rectangles through a system callback, then sorts them and drops the
 * primary flag. The callback receives the address of a local vector, which is valid because the
 * enumeration ends before the call returns.
 */
#include "platform/display_monitors_win.h"

#include <algorithm>

namespace diascope {

namespace {

struct Found {
  RECT rect;
  bool primary;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getmonitorinfoa
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (::GetMonitorInfoA(monitor, &info) && !::IsRectEmpty(&info.rcMonitor)) {
    reinterpret_cast<std::vector<Found>*>(data)->push_back({info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  // FALSE would end the enumeration; a monitor that gives no information is merely skipped.
  return TRUE;
}

}  // namespace

std::vector<RECT> DisplayMonitors() {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-enumdisplaymonitors
  std::vector<Found> found;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  // With the primary at left 0 and others at -1920 and 1920, the order is 0, -1920, 1920.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.primary != b.primary) return a.primary;
    if (a.rect.left != b.rect.left) return a.rect.left < b.rect.left;
    return a.rect.top < b.rect.top;
  });
  std::vector<RECT> rects;
  for (const Found& f : found) rects.push_back(f.rect);
  return rects;
}

}  // namespace diascope
