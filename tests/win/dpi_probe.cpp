// What a program aware of each monitor's DPI sees, for the high-DPI tests:
//   dpi_probe screen            the system DPI and the screen size in pixels
//   dpi_probe window CAPTION    the top-level window captioned CAPTION: its outer
//                               and client size, then each child control's
//                               rectangle in the client area
// The probe declares itself aware before it asks, so that it reads physical
// pixels whatever the program it looks at declared.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "win_test_support.h"

using namespace diascope;

namespace {

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

int PrintScreen() {
  Say("DPI %d SCREEN %d %d\n", SystemDpi(), ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  return 0;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM parent_handle) {
  HWND parent = reinterpret_cast<HWND>(parent_handle);
  if (::GetParent(child) != parent) return TRUE;  // the combo boxes' own parts
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  char name[64] = {};
  ::GetClassNameA(child, name, sizeof(name));
  Say("CONTROL %d %s %ld %ld %ld %ld\n", ::GetDlgCtrlID(child), name, rect.left, rect.top,
      rect.right - rect.left, rect.bottom - rect.top);
  return TRUE;
}

int PrintWindow(const char* caption) {
  HWND window = ::FindWindowA(nullptr, caption);
  if (!window) {
    Say("NO WINDOW\n");
    return 1;
  }
  RECT outer{}, client{};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &client);
  Say("WINDOW %ld %ld %ld %ld CLIENT %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
      outer.bottom - outer.top, client.right, client.bottom);
  ::EnumChildWindows(window, PrintChild, reinterpret_cast<LPARAM>(window));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!(argc == 2 && std::strcmp(argv[1], "unaware") == 0)) BecomeDpiAware();
  if (argc >= 2 && (std::strcmp(argv[1], "screen") == 0 || std::strcmp(argv[1], "unaware") == 0)) {
    return PrintScreen();
  }
  if (argc == 3 && std::strcmp(argv[1], "window") == 0) return PrintWindow(argv[2]);
  return 2;
}
