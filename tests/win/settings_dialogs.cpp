// Shows one settings dialog for a test to drive with the mouse and keyboard.
// It prints where the dialog and its controls are, then what happens:
//   settings_dialogs conf [smooth]   the Configuration dialog as main window,
//                                    of a classic show or of a smooth one
//   settings_dialogs conf-child      the same, made a child of a foreign window
//   settings_dialogs conf-reshow     the same, shown, hidden and shown again
//   settings_dialogs passwd          the Change Password dialog
//   settings_dialogs prompt [other]  the Enter Your Password dialog, modal; with
//                                    "other", a second timer (id 2) ticks on it
// Settings come from the prefix's registry and TestDefaults.
#include <windows.h>

#include <cstdio>
#include <string>

#include "payload/blob_res.h"
#include "settings/conf_form_win.h"
#include "settings/passwd_form_win.h"
#include "settings/prompt_passwd_form_win.h"
#include "settings/settings_win.h"
#include "win_test_support.h"

using namespace diascope;

namespace {

void DescribeForm(const Form& form) {
  HWND hwnd = form.Handle();
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  RECT client{}, outer{};
  ::GetClientRect(hwnd, &client);
  ::GetWindowRect(hwnd, &outer);
  char caption[128] = {};
  ::GetWindowTextA(hwnd, caption, sizeof(caption));
  Say("CAPTION %s\n", caption);
  Say("ORIGIN %ld %ld\n", origin.x, origin.y);
  Say("CLIENT %ld %ld\n", client.right, client.bottom);
  Say("WINDOW %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
  Say("SCREEN %d %d\n", ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  for (const ControlSpec& desc : form.Controls()) {
    HWND control = form.Control(desc.id);
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    char text[128] = {};
    ::GetWindowTextA(control, text, sizeof(text));
    const LONG style = ::GetWindowLongA(control, GWL_STYLE);
    Say("CONTROL %s %ld %ld %ld %ld %d %d|%s\n", desc.name, r.left, r.top, r.right - r.left,
        r.bottom - r.top, (style & WS_TABSTOP) ? 1 : 0, (style & ES_PASSWORD) ? 1 : 0, text);
    if (desc.kind == ControlKind::DropDownList) {
      std::string entries;
      const int count = int(::SendMessageA(control, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char entry[128] = {};
        if (::SendMessageA(control, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof(entry))) {
          ::SendMessageA(control, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(entry));
        }
        entries += (i ? "|" : "") + std::string(entry);
      }
      Say("ENTRIES %s %d|%s\n", desc.name, count, entries.c_str());
    }
  }
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(form.Control(form.Controls()[0].id),
                                                      WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  ::GetObjectA(font, sizeof(lf), &lf);
  Say("FONT %s %ld\n", lf.lfFaceName, lf.lfHeight);
}

// Reports each change of the prompt's box, so a test sees it cleared.
class ReportingPrompt : public TPromptPasswdForm {
 public:
  using TPromptPasswdForm::TPromptPasswdForm;

 protected:
  void Change(int id) override {
    TPromptPasswdForm::Change(id);
    Say("BOX [%s]\n", Text(PasswdBox).c_str());
  }
  void FormShow() override {
    TPromptPasswdForm::FormShow();
    Say("SHOW\n");
  }
  void FormHide() override {
    TPromptPasswdForm::FormHide();
    Say("HIDE\n");
  }
};

LRESULT CALLBACK ForeignProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcA(hwnd, msg, wparam, lparam);
}

HWND CreateForeignWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ForeignProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "ForeignParent";
  ::RegisterClassA(&wc);
  HWND hwnd = ::CreateWindowExA(0, "ForeignParent", "Foreign Parent",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 760,
                                540, nullptr, nullptr, wc.hInstance, nullptr);
  return hwnd;
}

Form* gShownPrompt = nullptr;

void CALLBACK DescribeShownPrompt(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  DescribeForm(*gShownPrompt);
  Say("READY\n");
}

int RunMainForm(Form& form, HWND parent, bool reshow = false) {
  if (!form.Create()) return 3;
  form.MakeMainForm();
  if (parent) {
    form.SetParentWindow(parent);
    Say("PARENT %d\n", ::GetParent(form.Handle()) == parent ? 1 : 0);
  }
  form.Show();
  if (reshow) {
    form.Hide();
    form.Show();
  }
  DescribeForm(form);
  Say("READY\n");
  RunMessageLoop();
  Say("CLOSED\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  gPayloadDefaults = TestDefaults();
  LoadSettings();
  Say("LOADED %s\n", Hex(gSaverSettings).c_str());

  if (mode == "conf" || mode == "conf-child" || mode == "conf-reshow") {
    const bool smooth = argc > 2 && std::string(argv[2]) == "smooth";
    TConfForm form(ProgramSettings(), smooth ? Motion::kSmooth : Motion::kClassic);
    HWND parent = mode == "conf-child" ? CreateForeignWindow() : nullptr;
    return RunMainForm(form, parent, mode == "conf-reshow");
  }
  if (mode == "passwd") {
    TPasswdForm form(ProgramSettings());
    return RunMainForm(form, nullptr);
  }
  if (mode == "prompt") {
    ReportingPrompt form(gSaverSettings);
    if (!form.Create()) return 3;
    if (argc > 2 && std::string(argv[2]) == "other") form.StartTimer(2, 300);
    const DWORD start = ::GetTickCount();
    // The description comes once the modal run has shown the dialog.
    gShownPrompt = &form;
    ::SetTimer(nullptr, 0, 50, &DescribeShownPrompt);
    const int result = form.ShowModal();
    Say("RESULT %d %lu\n", result, ::GetTickCount() - start);
    return 0;
  }
  return 2;
}
