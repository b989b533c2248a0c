// Runs the web jump for a test:
//   web_jump_driver ADDRESS   JumpToWeb(ADDRESS) under the application window
//                             "Screen Saver"; prints the cursor before and
//                             after, the Visit Us Online dialog as it shows
//                             (DIALOG, CONTROL lines, READY) and the RESULT
//   web_jump_driver --find    FindAOL's answer
//   web_jump_driver --busy END-FILE
//                             shows a dialog with an edit box and a window that
//                             hides the pointer (POINT lines: where to move),
//                             then runs messages under the busy cursor until
//                             END-FILE exists, printing which window is under
//                             the pointer and the cursor (AT lines) as they
//                             change; then END with the same after the busy end
// Before the jump the cursor is set to the cross, so "after" shows whether
// the jump put the default back.
#include <windows.h>

#include <string>

#include "platform/application_win.h"
#include "platform/busy_cursor_win.h"
#include "platform/form_win.h"
#include "webjump/web_jump_win.h"
#include "win_test_support.h"

using namespace diascope;

namespace {

const char* CursorName(HCURSOR cursor) {
  if (cursor == ::LoadCursorA(nullptr, IDC_ARROW)) return "arrow";
  if (cursor == ::LoadCursorA(nullptr, IDC_WAIT)) return "wait";
  if (cursor == ::LoadCursorA(nullptr, IDC_CROSS)) return "cross";
  if (cursor == ::LoadCursorA(nullptr, IDC_IBEAM)) return "ibeam";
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

// Hides the pointer over itself, as the full-screen saver does.
class HiddenPointerForm : public Form {
 public:
  HiddenPointerForm() : Form("Hidden Pointer", 300, 200, {}) { SetBorder(FormBorder::None); }

 protected:
  bool Message(UINT msg, WPARAM, LPARAM lparam, LRESULT& result) override {
    if (msg != WM_SETCURSOR || LOWORD(lparam) != HTCLIENT) return false;
    ::SetCursor(nullptr);
    result = TRUE;
    return true;
  }
};

constexpr int kEditBox = 100;

void SayPoint(const char* name, HWND window, int x, int y) {
  POINT at{x, y};
  ::ClientToScreen(window, &at);
  Say("POINT %s %ld %ld\n", name, at.x, at.y);
}

int RunBusy(const char* end_file) {
  InitializeApplication("Screen Saver");
  Form dialog("Busy Dialog", 240, 120, {{kEditBox, ControlKind::Edit, "NameBox", 20, 20, 200, 21, ""}});
  HiddenPointerForm hidden;
  if (!dialog.Create() || !hidden.Create()) return 1;
  dialog.SetBounds(40, 100, 300, 200);
  hidden.SetBounds(420, 100, 300, 200);
  dialog.Show();
  hidden.Show();
  HWND edit = dialog.Control(kEditBox);
  SayPoint("edit", edit, 100, 10);
  SayPoint("dialog", dialog.Handle(), 200, 100);
  SayPoint("hidden", hidden.Handle(), 150, 100);
  const auto where = [&] {
    POINT at{};
    ::GetCursorPos(&at);
    HWND under = ::WindowFromPoint(at);
    if (under == edit) return "edit";
    if (under == dialog.Handle()) return "dialog";
    if (under == hidden.Handle()) return "hidden";
    return "other";
  };
  {
    BusyCursor busy;
    Say("BUSY\n");
    std::string last;
    while (::GetFileAttributesA(end_file) == INVALID_FILE_ATTRIBUTES) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      const std::string now = std::string(where()) + " " + CursorName(::GetCursor());
      if (now != last) Say("AT %s\n", now.c_str());
      last = now;
    }
  }
  Say("END %s %s\n", where(), CursorName(::GetCursor()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--busy") return RunBusy(argv[2]);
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
