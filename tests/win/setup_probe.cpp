// Describes the installer's dialog from outside, as a test sees it:
//   setup_probe   waits up to 20 s for the window "Install / Uninstall" to show, then prints
//     WINDOW left top right bottom / ORIGIN x y (client origin) / CLIENT w h /
//     SCREEN w h / CONTROL id visible left top width height limit|text (client
//     pixels; limit is an edit box's typing limit, else 0) / FOCUS id /
//     ACTIVE 1 when the dialog is its thread's active window
//   setup_probe press ID   waits up to 20 s for a message box (any other
//     visible dialog window) and clicks its button ID from inside Wine, where
//     a key sent through X may reach a box that lacks the focus: PRESSED caption
//   setup_probe short PATH   prints SHORT and the path's short (8.3) form
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "win_test_support.h"

using diascope::Say;

namespace {

BOOL CALLBACK DescribeControl(HWND control, LPARAM dialog) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, reinterpret_cast<HWND>(dialog), reinterpret_cast<POINT*>(&r), 2);
  char name[32] = {};
  ::GetClassNameA(control, name, sizeof name);
  const LRESULT limit = lstrcmpiA(name, "Edit") == 0 ? ::SendMessageA(control, EM_GETLIMITTEXT, 0, 0) : 0;
  // WM_GETTEXT is carried across processes; GetWindowText would not ask the control.
  char text[128] = {};
  ::SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  Say("CONTROL %d %d %ld %ld %ld %ld %ld|%s\n", ::GetDlgCtrlID(control), ::IsWindowVisible(control) ? 1 : 0,
      r.left, r.top, r.right - r.left, r.bottom - r.top, long(limit), text);
  return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  char name[32] = {}, caption[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  ::GetWindowTextA(window, caption, sizeof caption);
  if (std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window) && std::strcmp(caption, "Install / Uninstall")) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

int Press(int id) {
  HWND box = nullptr;
  for (int i = 0; i < 200 && !box; ++i) {
    ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box) ::Sleep(100);
  }
  HWND button = box ? ::GetDlgItem(box, id) : nullptr;
  if (!button) {
    Say(box ? "NO BUTTON %d\n" : "NO BOX\n", id);
    return 1;
  }
  char caption[64] = {};
  ::GetWindowTextA(box, caption, sizeof caption);
  ::PostMessageA(button, BM_CLICK, 0, 0);
  Say("PRESSED %s\n", caption);
  return 0;
}

int ShortForm(const char* path) {
  char buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameA(path, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  Say("SHORT %s\n", buffer);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "press") == 0) return Press(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "short") == 0) return ShortForm(argv[2]);
  HWND dialog = nullptr;
  for (int i = 0; i < 200 && !dialog; ++i) {
    dialog = ::FindWindowA(nullptr, "Install / Uninstall");
    // Found as soon as it is created; described once it is shown.
    if (dialog && !::IsWindowVisible(dialog)) dialog = nullptr;
    if (!dialog) ::Sleep(100);
  }
  if (!dialog) {
    Say("NO WINDOW\n");
    return 1;
  }
  RECT outer{}, client{};
  ::GetWindowRect(dialog, &outer);
  ::GetClientRect(dialog, &client);
  POINT origin{0, 0};
  ::ClientToScreen(dialog, &origin);
  Say("WINDOW %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
  Say("ORIGIN %ld %ld\n", origin.x, origin.y);
  Say("CLIENT %ld %ld\n", client.right, client.bottom);
  Say("SCREEN %d %d\n", ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  ::EnumChildWindows(dialog, &DescribeControl, reinterpret_cast<LPARAM>(dialog));
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
  const bool got = ::GetGUIThreadInfo(thread, &gui) && gui.hwndFocus;
  Say("FOCUS %d\n", got ? ::GetDlgCtrlID(gui.hwndFocus) : 0);
  Say("ACTIVE %d\n", gui.hwndActive == dialog ? 1 : 0);
  return 0;
}
