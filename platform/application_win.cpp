/*
 * Keeps one process-wide window handle, set by InitializeApplication; while it is null,
 * ApplicationWindow returns null and ShowApplicationEntry does nothing.
 */
#include "platform/application_win.h"

namespace diascope {

namespace {

constexpr char kApplicationClass[] = "DiascopeApplication";

HWND gApplicationWindow = nullptr;

}  // namespace

bool InitializeApplication(const char* title) {
  // A repeated call keeps the first window and its title; registering the same class name again
  // would fail.
  if (gApplicationWindow) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = kApplicationClass;
  if (!::RegisterClassExA(&wc)) return false;
  // Half the primary monitor's size: on 1920 x 1080 the zero-size window sits at 960, 540.
  const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2;
  const int top = ::GetSystemMetrics(SM_CYSCREEN) / 2;
  gApplicationWindow = ::CreateWindowExA(0, kApplicationClass, title,
                                         WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                         left, top, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  return gApplicationWindow != nullptr;
}

HWND ApplicationWindow() { return gApplicationWindow; }

void ShowApplicationEntry() {
  if (!gApplicationWindow) return;
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindow
  // SW_SHOWNA: taking the activation would count as the saver losing it.
  ::ShowWindow(gApplicationWindow, SW_SHOWNA);
}

}  // namespace diascope
