// Describes and drives the studio's window from outside, as a test sees it:
//   studio_probe   waits up to 20 s for the shown window whose title ends in
//     "Diascope Studio", then prints TITLE text / ORIGIN x y (client origin) /
//     CLIENT w h / CONTROL id visible enabled left top width height|text
//     (client pixels; a line break in a text written as \x1f) / ROWS n (the
//     picture list's rows) / FOCUS id / ACP code page (the system's ANSI
//     one); texts in UTF-8
//   studio_probe cells   the same, and CELL row column|text for each cell of
//     the picture list (slower: each is read inside the studio's process),
//     TEXTWIDTH row column pixels for its text as the list measures it, and
//     COLUMN column pixels for each column's width
//   studio_probe tips   prints TIP text for each tip window that is shown
//   studio_probe press ID   clicks button ID of the message box or dialog that
//     is up (any visible dialog window), from inside Wine: PRESSED caption
//   studio_probe file TEXT...   puts each TEXT (taken wide) in turn into the file name box
//     of the open or save dialog that is up and presses its OK button (a
//     folder first moves the dialog there): CHOSEN caption
//   studio_probe click-until BUTTON LABEL TEXT   clicks the window's button
//     BUTTON and prints ELAPSED ms once its control LABEL reads TEXT (looked
//     at every 5 ms from here, so no process start is timed), or TIMEOUT
//     after 30 s
//   studio_probe command ID   chooses the window's menu entry ID, as a click
//     on it does (WM_COMMAND from a menu): POSTED
//   studio_probe maximize   asks the window to maximise itself, as its
//     caption's button does (WM_SYSCOMMAND SC_MAXIMIZE): MAXIMIZED
//   studio_probe repaint   paints the window and every control of it again
//     at once (RedrawWindow): REPAINTED
//   studio_probe icon-sizes PROGRAM   prints ICON w h for each picture of the
//     program's first icon group, the one the shell shows for it
//   studio_probe responsive SECONDS   asks the window a message (WM_NULL) every
//     10 ms for that long (or until it closes) and prints LONGEST ms, the
//     longest it took to answer
//   studio_probe looked SECONDS [PROGRAM ARGUMENT...]   starts the program
//     when given; once the window is up (WINDOW ms) reads the picture list's
//     Warning column every 20 ms and prints LOOKED ms and the rows once it
//     has rows and none reads "looking...", or TIMEOUT; ms from the probe's
//     start
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/wide_text_win.h"
#include "win_test_support.h"

using diascope::Say;

namespace {

constexpr int kPictureList = 110;  // StudioForm::PictureList
constexpr int kListColumns = 5;
constexpr int kLongestText = 1024;
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

BOOL CALLBACK FindStudio(HWND window, LPARAM found) {
  char caption[512] = {};
  ::GetWindowTextA(window, caption, sizeof caption);
  const size_t n = std::strlen(caption);
  const char kEnd[] = "Diascope Studio";
  if (::IsWindowVisible(window) && n >= sizeof(kEnd) - 1 && std::strcmp(caption + n - (sizeof(kEnd) - 1), kEnd) == 0) {
    char name[32] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "DiascopeFormW") == 0) {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CALLBACK DescribeControl(HWND control, LPARAM form) {
  if (::GetParent(control) != reinterpret_cast<HWND>(form)) return TRUE;
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, reinterpret_cast<HWND>(form), reinterpret_cast<POINT*>(&r), 2);
  // WM_GETTEXT is carried across processes; GetWindowText would not ask the control.
  static wchar_t text[8192];
  text[0] = 0;
  ::SendMessageW(control, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text));
  // One line per control: a box's line breaks are written as the unit
  // separator, which no path or message holds.
  std::wstring shown;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c == L'\n') shown += L'\x1f';
    else if (*c != L'\r') shown += *c;
  }
  Say("CONTROL %d %d %d %ld %ld %ld %ld|%s\n", ::GetDlgCtrlID(control), ::IsWindowVisible(control) ? 1 : 0,
      ::IsWindowEnabled(control) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
      diascope::Utf8FromWide(shown).c_str());
  return TRUE;
}

// The picture list's cells, read in the studio's process: a list view's
// messages carry pointers that only its own process can follow, so the item
// and its text live there.
class ListCells {
 public:
  explicit ListCells(HWND list) : list_(list) {
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(list, &process_id);
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    const SIZE_T size = sizeof(LVITEMW) + kLongestText * sizeof(wchar_t);
    if (process_) remote_ = static_cast<char*>(::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  }
  ~ListCells() {
    if (remote_) ::VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
    if (process_) ::CloseHandle(process_);
  }
  ListCells(const ListCells&) = delete;
  ListCells& operator=(const ListCells&) = delete;

  int Rows() const { return remote_ ? int(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)) : 0; }
  // False when it could not be read.
  bool Read(int row, int column, std::wstring& text) const {
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = kLongestText;
    item.pszText = reinterpret_cast<wchar_t*>(remote_ + sizeof(LVITEMW));
    wchar_t read[kLongestText] = {};
    if (!::WriteProcessMemory(process_, remote_, &item, sizeof item, nullptr) ||
        ::SendMessageW(list_, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(remote_)) < 0 ||
        !::ReadProcessMemory(process_, remote_ + sizeof(LVITEMW), read, sizeof read - sizeof(wchar_t), nullptr)) {
      return false;
    }
    text = read;
    return true;
  }
  // The width the list draws `text` at, in pixels.
  bool TextWidth(const std::wstring& text, long& width) const {
    const std::wstring cut = text.substr(0, kLongestText - 1);
    // https://learn.microsoft.com/windows/win32/controls/lvm-getstringwidth
    if (!::WriteProcessMemory(process_, remote_, cut.c_str(), (cut.size() + 1) * sizeof(wchar_t), nullptr)) return false;
    width = long(::SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(remote_)));
    return true;
  }

 private:
  HWND list_;
  HANDLE process_ = nullptr;
  char* remote_ = nullptr;
};

void DescribeCells(HWND list) {
  const ListCells cells(list);
  const int rows = cells.Rows();
  std::wstring text;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kListColumns; ++column) {
      if (!cells.Read(row, column, text)) continue;
      Say("CELL %d %d|%s\n", row, column, diascope::Utf8FromWide(text).c_str());
      long width = 0;
      if (cells.TextWidth(text, width)) Say("TEXTWIDTH %d %d %ld\n", row, column, width);
    }
  }
  for (int column = 0; column < kListColumns; ++column) {
    Say("COLUMN %d %ld\n", column, long(::SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0)));
  }
}

// A tip answers WM_GETTEXT with the text it shows.
BOOL CALLBACK DescribeTip(HWND window, LPARAM) {
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (::_stricmp(name, "tooltips_class32") == 0 && ::IsWindowVisible(window)) {
    static wchar_t text[8192];
    text[0] = 0;
    ::SendMessageW(window, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text));
    Say("TIP %s\n", diascope::Utf8FromWide(text).c_str());
  }
  return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitFor(WNDENUMPROC find) {
  HWND window = nullptr;
  for (int i = 0; i < 200 && !window; ++i) {
    ::EnumWindows(find, reinterpret_cast<LPARAM>(&window));
    if (!window) ::Sleep(100);
  }
  return window;
}

// The Warning column says "looking..." until the picture's look, thumbnails
// and all, has reached the window.
int Looked(double seconds, const wchar_t* command) {
  LARGE_INTEGER frequency{}, start{}, now{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  if (command) {
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
      Say("NOT STARTED\n");
      return 1;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
  }
  HWND form = WaitFor(&FindStudio);
  if (!form) {
    Say("NO WINDOW\n");
    return 1;
  }
  ::QueryPerformanceCounter(&now);
  Say("WINDOW %.0f\n", 1000.0 * double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart));
  const ListCells cells(::GetDlgItem(form, kPictureList));
  for (;;) {
    const int rows = cells.Rows();
    bool looked = rows > 0;
    std::wstring text;
    for (int row = 0; row < rows && looked; ++row) looked = cells.Read(row, 3, text) && text != L"looking...";
    ::QueryPerformanceCounter(&now);
    const double ms = 1000.0 * double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    if (looked) {
      Say("LOOKED %.0f %d\n", ms, rows);
      return 0;
    }
    if (ms > seconds * 1000 || !::IsWindow(form)) {
      Say("TIMEOUT\n");
      return 1;
    }
    ::Sleep(20);
  }
}

int Press(int id) {
  HWND box = WaitFor(&FindDialog);
  HWND button = box ? ::GetDlgItem(box, id) : nullptr;
  if (!button) {
    Say(box ? "NO BUTTON %d\n" : "NO BOX\n", id);
    return 1;
  }
  char caption[128] = {};
  ::GetWindowTextA(box, caption, sizeof caption);
  ::PostMessageA(button, BM_CLICK, 0, 0);
  Say("PRESSED %s\n", caption);
  return 0;
}

int ChooseFiles(int count, wchar_t** texts) {
  HWND dialog = WaitFor(&FindDialog);
  if (!dialog) {
    Say("NO DIALOG\n");
    return 1;
  }
  char caption[128] = {};
  ::GetWindowTextA(dialog, caption, sizeof caption);
  for (int i = 0; i < count; ++i) {
    HWND box = ::GetDlgItem(dialog, kFileNameCombo);
    if (!box) box = ::GetDlgItem(dialog, kFileNameEdit);
    if (!box) {
      Say("NO NAME BOX\n");
      return 1;
    }
    ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[i]));
    // Sent, not posted: the dialog has moved to a folder before the next
    // text. The last is posted: the dialog may ask about it in a box of its
    // own, which would hold a sent click until answered.
    if (i + 1 < count) {
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    } else {
      ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    ::Sleep(300);
  }
  Say("CHOSEN %s\n", caption);
  return 0;
}

int Responsive(double seconds) {
  HWND form = WaitFor(&FindStudio);
  if (!form) {
    Say("NO WINDOW\n");
    return 1;
  }
  LARGE_INTEGER frequency{}, start{}, before{}, after{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  double longest = 0;
  for (;;) {
    ::QueryPerformanceCounter(&before);
    if (double(before.QuadPart - start.QuadPart) / double(frequency.QuadPart) >= seconds) break;
    if (!::IsWindow(form)) break;
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    ::QueryPerformanceCounter(&after);
    longest = std::max(longest, 1000.0 * double(after.QuadPart - before.QuadPart) / double(frequency.QuadPart));
    ::Sleep(10);
  }
  Say("LONGEST %.1f\n", longest);
  return 0;
}

int ClickUntil(int button, int label, const char* text) {
  HWND form = WaitFor(&FindStudio);
  if (!form) {
    Say("NO WINDOW\n");
    return 1;
  }
  LARGE_INTEGER frequency{}, start{}, now{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  ::PostMessageA(::GetDlgItem(form, button), BM_CLICK, 0, 0);
  for (;;) {
    char seen[512] = {};
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(::GetDlgItem(form, label), WM_GETTEXT, sizeof seen, reinterpret_cast<LPARAM>(seen),
                          SMTO_NORMAL, 30000, &ignored);
    ::QueryPerformanceCounter(&now);
    const double ms = 1000.0 * double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    if (std::strcmp(seen, text) == 0) {
      Say("ELAPSED %.0f\n", ms);
      return 0;
    }
    if (ms > 30000) {
      Say("TIMEOUT %s\n", seen);
      return 1;
    }
    ::Sleep(5);
  }
}

}  // namespace

// https://learn.microsoft.com/windows/win32/menurc/newheader and resdir:
// the group's header, then one 14-byte entry per picture, a size of 0 being 256.
int IconSizes(const char* program) {
  HMODULE module = ::LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) {
    Say("NO PROGRAM\n");
    return 1;
  }
  // A named group's name lasts only through the enumeration: numbered ones are ours.
  LPCSTR first = nullptr;
  ::EnumResourceNamesA(module, RT_GROUP_ICON, [](HMODULE, LPCSTR, LPSTR name, LONG_PTR found) -> BOOL {
    *reinterpret_cast<LPCSTR*>(found) = IS_INTRESOURCE(name) ? name : nullptr;
    return FALSE;
  }, reinterpret_cast<LONG_PTR>(&first));
  HRSRC found = first ? ::FindResourceA(module, first, RT_GROUP_ICON) : nullptr;
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const unsigned char*>(::LockResource(loaded)) : nullptr;
  const DWORD size = found ? ::SizeofResource(module, found) : 0;
  if (!bytes || size < 6) {
    Say("NO ICON\n");
    ::FreeLibrary(module);
    return 1;
  }
  const int count = bytes[4] | bytes[5] << 8;
  for (int i = 0; i < count && 6 + (i + 1) * 14 <= int(size); ++i) {
    const unsigned char* entry = bytes + 6 + i * 14;
    Say("ICON %d %d\n", entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256);
  }
  ::FreeLibrary(module);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "icon-sizes") == 0) return IconSizes(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "press") == 0) return Press(std::atoi(argv[2]));
  if (argc >= 3 && std::strcmp(argv[1], "file") == 0) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const int chosen = wide && count == argc ? ChooseFiles(count - 2, wide + 2) : 1;
    ::LocalFree(wide);
    return chosen;
  }
  if (argc == 5 && std::strcmp(argv[1], "click-until") == 0) {
    return ClickUntil(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  }
  if (argc == 3 && std::strcmp(argv[1], "responsive") == 0) return Responsive(std::atof(argv[2]));
  if (argc >= 3 && std::strcmp(argv[1], "looked") == 0) {
    // The rest of the command line, as typed, is the program to start.
    const wchar_t* line = ::GetCommandLineW();
    for (int skipped = 0; skipped < 3 && *line; ++skipped) {
      for (bool quoted = false; *line && (quoted || *line != L' '); ++line) {
        if (*line == L'"') quoted = !quoted;
      }
      while (*line == L' ') ++line;
    }
    return Looked(std::atof(argv[2]), argc > 3 ? line : nullptr);
  }
  if (argc == 2 && std::strcmp(argv[1], "tips") == 0) {
    ::EnumWindows(&DescribeTip, 0);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "repaint") == 0) {
    HWND form = WaitFor(&FindStudio);
    if (!form || !::RedrawWindow(form, nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW)) {
      return 1;
    }
    Say("REPAINTED\n");
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "command") == 0) {
    HWND form = WaitFor(&FindStudio);
    if (!form || !::PostMessageA(form, WM_COMMAND, MAKEWPARAM(std::atoi(argv[2]), 0), 0)) return 1;
    Say("POSTED\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "maximize") == 0) {
    HWND form = WaitFor(&FindStudio);
    if (!form || !::PostMessageA(form, WM_SYSCOMMAND, SC_MAXIMIZE, 0)) return 1;
    Say("MAXIMIZED\n");
    return 0;
  }
  const bool cells = argc == 2 && std::strcmp(argv[1], "cells") == 0;
  HWND form = WaitFor(&FindStudio);
  if (!form) {
    Say("NO WINDOW\n");
    return 1;
  }
  wchar_t title[512] = {};
  ::SendMessageW(form, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(title));
  Say("TITLE %s\n", diascope::Utf8FromWide(title).c_str());
  RECT client{};
  ::GetClientRect(form, &client);
  POINT origin{0, 0};
  ::ClientToScreen(form, &origin);
  Say("ORIGIN %ld %ld\n", origin.x, origin.y);
  Say("CLIENT %ld %ld\n", client.right, client.bottom);
  ::EnumChildWindows(form, &DescribeControl, reinterpret_cast<LPARAM>(form));
  Say("ROWS %ld\n", long(::SendMessageA(::GetDlgItem(form, kPictureList), LVM_GETITEMCOUNT, 0, 0)));
  if (cells) DescribeCells(::GetDlgItem(form, kPictureList));
  Say("ACP %u\n", ::GetACP());
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const DWORD thread = ::GetWindowThreadProcessId(form, nullptr);
  const bool got = ::GetGUIThreadInfo(thread, &gui) && gui.hwndFocus;
  // A combo box's focus is on its edit box, whose parent is the control.
  HWND focus = got ? gui.hwndFocus : nullptr;
  if (focus && ::GetParent(focus) != form) focus = ::GetParent(focus);
  Say("FOCUS %d\n", focus ? ::GetDlgCtrlID(focus) : 0);
  return 0;
}
