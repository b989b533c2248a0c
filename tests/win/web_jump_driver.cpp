// Runs the web jump for a test:
//   web_jump_driver ADDRESS   JumpToWeb(ADDRESS) under the application window
//                             "Screen Saver"; prints the cursor before and
//                             after, the Visit Us Online dialog as it shows
//                             (DIALOG, CONTROL lines, READY) and the RESULT
//   web_jump_driver --find    FindAOL's answer
// Before the jump the cursor is set to the cross, so "after" shows whether
// the jump put the default back.
#include <windows.h>

#include <string>

#include "platform/application_win.h"
#include "webjump/web_jump_win.h"
#include "win_test_support.h"

using namespace diascope;

namespace {

const char* CursorName(HCURSOR cursor) {
  if (cursor == ::LoadCursorA(nullptr, IDC_ARROW)) return "arrow";
  if (cursor == ::LoadCursorA(nullptr, IDC_WAIT)) return "wait";
  if (cursor == ::LoadCursorA(nullptr, IDC_CROSS)) return "cross";
  return cursor ? "other" : "none";
}

BOOL CALLBACK DescribeControl(HWND control, LPARAM dialog) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, reinterpret_cast<HWND>(dialog), reinterpret_cast<POINT*>(&r), 2);
  char text[256] = {};
  ::GetWindowTextA(control, text, sizeof(text));
  LOGFONTA font{};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
  const LONG style = ::GetWindowLongA(control, GWL_STYLE);
  const bool push_button = (::SendMessageA(control, WM_GETDLGCODE, 0, 0) &
                            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  const bool is_default = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  Say("CONTROL %ld %ld %ld %ld tab=%d default=%d font=%ld|%s\n", r.left, r.top, r.right - r.left,
      r.bottom - r.top, (style & WS_TABSTOP) ? 1 : 0, push_button && is_default ? 1 : 0,
      font.lfHeight, text);
  return TRUE;
}

// Describes the dialog once the modal run has shown it.
void CALLBACK DescribeDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Visit Us Online");
  if (!dialog || !::IsWindowVisible(dialog)) return;
  ::KillTimer(nullptr, id);
  POINT origin{0, 0};
  ::ClientToScreen(dialog, &origin);
  RECT client{};
  ::GetClientRect(dialog, &client);
  char owner[64] = "";
  if (HWND owner_window = ::GetWindow(dialog, GW_OWNER)) ::GetWindowTextA(owner_window, owner, sizeof(owner));
  Say("DIALOG owner=%s topmost=%d\n", owner, (::GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
  Say("ORIGIN %ld %ld\n", origin.x, origin.y);
  Say("CLIENT %ld %ld\n", client.right, client.bottom);
  ::EnumChildWindows(dialog, &DescribeControl, reinterpret_cast<LPARAM>(dialog));
  Say("READY\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string arg = argv[1];
  if (arg == "--find") {
    std::string path;
    if (FindAOL(path)) {
      Say("FOUND %s\n", path.c_str());
    } else {
      Say("NOT FOUND\n");
    }
    return 0;
  }
  InitializeApplication("Screen Saver");
  ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
  Say("CURSOR before %s\n", CursorName(::GetCursor()));
  ::SetTimer(nullptr, 0, 50, &DescribeDialog);
  const bool result = JumpToWeb(arg);
  Say("RESULT %d\n", result ? 1 : 0);
  Say("CURSOR after %s\n", CursorName(::GetCursor()));
  return 0;
}
