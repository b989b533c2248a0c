#pragma once
// The stand-in for the Display control panel's preview area: a bordered
// window with a 160x120 client area at 100, 100 that clips its children.
#include <windows.h>

namespace diascope {

constexpr int kPreviewAreaWidth = 160;
constexpr int kPreviewAreaHeight = 120;

inline HWND MakePreviewArea(WNDPROC window_proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "PreviewArea";
  ::RegisterClassA(&wc);
  RECT outer{0, 0, kPreviewAreaWidth, kPreviewAreaHeight};
  ::AdjustWindowRectEx(&outer, WS_POPUP | WS_BORDER, FALSE, 0);
  return ::CreateWindowExA(0, "PreviewArea", "Preview Host", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN | WS_VISIBLE,
                           100, 100, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

}  // namespace diascope
