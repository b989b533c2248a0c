#pragma once
// What the Windows drawing benchmarks share: a full-screen window under wine,
// timing, and the message pump where wine pushes the window's pixels to the X
// server.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace diascope::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Handles every message waiting; how long that took.
inline double Pump() {
  const auto start = Clock::now();
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  return Ms(start);
}

// A black top-most window over the whole screen, shown and settled.
inline HWND FullScreenWindow(const char* class_name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = class_name;
  ::RegisterClassA(&wc);
  HWND window = ::CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                  ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr,
                                  nullptr, wc.hInstance, nullptr);
  for (int i = 0; i < 50; ++i) {
    Pump();
    ::Sleep(10);
  }
  return window;
}

}  // namespace diascope::bench
