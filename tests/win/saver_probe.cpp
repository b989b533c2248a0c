// Small probes the saver's Wine tests run beside the saver:
//   saver_probe flag        prints the system's screen-saver-running flag
//   saver_probe application CAPTION
//                           whether the program's application window exists,
//                           is shown, and owns the window captioned CAPTION
//   saver_probe intrude MS  shows a window that takes the activation, for MS ms
//   saver_probe front MS    the same over the whole screen, as the program a
//                           user works in (keys and clicks go to it), for MS ms
//   saver_probe post MESSAGE
//                           posts "user" (WM_USER, as any process could),
//                           "close" (WM_CLOSE) or "displaychange" (what the
//                           system sends when a monitor comes or goes) to the
//                           saver window; "moved-displaychange" first moves
//                           the window, so that the layout it covers is not
//                           the monitors' any more
//   saver_probe focus       the foreground window and, on the saver window's
//                           thread, the active and the focus window
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "win_test_support.h"

using namespace diascope;

namespace {

int PrintFlag() {
  BOOL running = FALSE;
  if (!::SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return 2;
  Say("SCREENSAVERRUNNING %d\n", running ? 1 : 0);
  return 0;
}

// The task-bar entry: the application window by its title, and whether the
// window captioned `form` is owned by it.
int PrintApplication(const char* form) {
  HWND application = ::FindWindowA("DiascopeApplication", "Screen Saver");
  HWND window = ::FindWindowA(nullptr, form);
  Say("APPLICATION %d VISIBLE %d OWNS %d\n", application ? 1 : 0,
      application && ::IsWindowVisible(application) ? 1 : 0,
      window && ::GetWindow(window, GW_OWNER) == application ? 1 : 0);
  return 0;
}

int Intrude(int milliseconds, bool whole_screen) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "Intruder";
  ::RegisterClassA(&wc);
  const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  HWND window = whole_screen ? ::CreateWindowExA(0, "Intruder", "Front", WS_POPUP, 0, 0, width, height, nullptr,
                                                 nullptr, wc.hInstance, nullptr)
                             : ::CreateWindowExA(WS_EX_TOPMOST, "Intruder", "Intruder", WS_OVERLAPPEDWINDOW, 10, 10,
                                                 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  Say("%s %d\n", whole_screen ? "FRONT" : "INTRUDER", ::GetForegroundWindow() == window ? 1 : 0);
  const DWORD end = ::GetTickCount() + DWORD(milliseconds);
  MSG msg;
  while (int32_t(end - ::GetTickCount()) > 0) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(20);
  }
  ::DestroyWindow(window);
  return 0;
}

constexpr char kSaverCaption[] = "Screen Saver Window";

int Post(const char* what) {
  HWND saver = ::FindWindowA(nullptr, kSaverCaption);
  if (!saver) return 2;
  if (std::strcmp(what, "close") == 0) {
    ::PostMessageA(saver, WM_CLOSE, 0, 0);
  } else if (std::strcmp(what, "displaychange") == 0 || std::strcmp(what, "moved-displaychange") == 0) {
    if (what[0] == 'm') ::SetWindowPos(saver, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // https://learn.microsoft.com/windows/win32/gdi/wm-displaychange
    ::PostMessageA(saver, WM_DISPLAYCHANGE, 32,
                   MAKELPARAM(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  } else {
    // Both parameters as the saver's own start once had them, and another.
    ::PostMessageA(saver, WM_USER, 0, 0);
    ::PostMessageA(saver, WM_USER, 1, 0);
  }
  Say("POSTED\n");
  return 0;
}

const char* Name(HWND window) {
  static char text[4][128];
  static int next = 0;
  char* out = text[next++ % 4];
  if (!window) return "none";
  ::GetWindowTextA(window, out, 128);
  return out[0] ? out : "(no caption)";
}

int Focus() {
  HWND saver = ::FindWindowA(nullptr, kSaverCaption);
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  const DWORD thread = saver ? ::GetWindowThreadProcessId(saver, nullptr) : 0;
  const bool got = thread && ::GetGUIThreadInfo(thread, &info);
  Say("FOREGROUND [%s] ACTIVE [%s] FOCUS [%s] SAVER %s\n", Name(::GetForegroundWindow()),
      got ? Name(info.hwndActive) : "?", got ? Name(info.hwndFocus) : "?", saver ? "UP" : "GONE");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "flag") == 0) return PrintFlag();
  if (argc >= 3 && std::strcmp(argv[1], "application") == 0) return PrintApplication(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "intrude") == 0) return Intrude(std::atoi(argv[2]), false);
  if (argc >= 3 && std::strcmp(argv[1], "front") == 0) return Intrude(std::atoi(argv[2]), true);
  if (argc >= 3 && std::strcmp(argv[1], "post") == 0) return Post(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "focus") == 0) return Focus();
  return 1;
}
