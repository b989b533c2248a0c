/*
 * Answers DPI questions through user32 calls looked up by name, each once and kept in a static,
 * with older calls behind them. A window's DPI falls back to the system's, and that to the
 * screen's or finally 96.
 */
#include "platform/dpi_win.h"

namespace diascope {

namespace {

// user32 is loaded with the program; these calls exist from Windows 10 1607 on.
template <typename Function>
Function User32Call(const char* name) {
  // A load-time import of a call the system lacks would keep the program from starting; here it
  // gives null.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

int SystemDpi() {
  static const auto get_dpi_for_system = User32Call<UINT(WINAPI*)()>("GetDpiForSystem");
  if (get_dpi_for_system) return int(get_dpi_for_system());
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window) {
  static const auto get_dpi_for_window = User32Call<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // GetDpiForWindow returns 0 for an invalid window, which also leads to the fallback.
  const int dpi = get_dpi_for_window ? int(get_dpi_for_window(window)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

void AdjustOuterRectForDpi(RECT& rect, DWORD style, DWORD ex_style, int dpi, bool menu) {
  static const auto adjust_for_dpi =
      User32Call<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (adjust_for_dpi && adjust_for_dpi(&rect, style, menu, ex_style, UINT(dpi))) return;
  ::AdjustWindowRectEx(&rect, style, menu, ex_style);
}

}  // namespace diascope
