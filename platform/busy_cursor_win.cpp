#include "platform/busy_cursor_win.h"

#include <windows.h>

#include <atomic>

namespace diascope {

namespace {

std::atomic<int> gBusyOwners{0};

// https://learn.microsoft.com/windows/win32/menurc/wm-setcursor
// Asks the window under the pointer for its cursor, as a mouse movement
// would; the default arrow where no window of this thread answers.
void ShowCursorOfWindowUnderPointer() {
  POINT at{};
  HWND under = ::GetCursorPos(&at) ? ::WindowFromPoint(at) : nullptr;
  if (under && ::GetWindowThreadProcessId(under, nullptr) == ::GetCurrentThreadId()) {
    const LRESULT hit = ::SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    if (::SendMessageA(under, WM_SETCURSOR, WPARAM(under), MAKELPARAM(hit, WM_MOUSEMOVE))) return;
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace

BusyCursor::BusyCursor() {
  ++gBusyOwners;
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

BusyCursor::~BusyCursor() {
  if (--gBusyOwners == 0) ShowCursorOfWindowUnderPointer();
}

bool BusyCursor::Active() { return gBusyOwners > 0; }

}  // namespace diascope
