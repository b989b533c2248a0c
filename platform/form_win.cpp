#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "platform/form_win.h"

#include "platform/application_win.h"
#include "platform/busy_cursor_win.h"
#include "platform/dialog_font_win.h"
#include "platform/dpi_scale.h"
#include "platform/dpi_win.h"
#include "platform/gdi_canvas_win.h"
#include "platform/image_control_win.h"
#include "platform/menu_bar_win.h"
#include "platform/wide_text_win.h"

namespace diascope {

namespace {

constexpr char kFormClass[] = "DiascopeForm";
constexpr char kWideFormClass[] = "DiascopeFormW";
constexpr char kFormProperty[] = "DiascopeForm";

// A window's class decides whether it is wide: one class for each kind.
bool RegisterFormClass(WNDPROC window_proc, bool unicode) {
  static bool registered[2] = {false, false};
  if (registered[unicode]) return true;
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&common);
  if (unicode) {
    // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-registerclassexw
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = window_proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);  // a resource number, either way
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    const std::wstring name = ShownWide(kWideFormClass);
    wc.lpszClassName = name.c_str();
    registered[1] = ::RegisterClassExW(&wc) != 0;
  } else {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = window_proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    registered[0] = ::RegisterClassExA(&wc) != 0;
  }
  return registered[unicode];
}

// A window of a form, wide with its text as UTF-8 in a Unicode form.
HWND MakeWindow(bool unicode, DWORD ex_style, const char* window_class, const char* text, DWORD style, RECT place,
                HWND parent, HMENU menu) {
  if (!unicode) {
    return ::CreateWindowExA(ex_style, window_class, text, style, place.left, place.top, place.right, place.bottom,
                             parent, menu, ::GetModuleHandleA(nullptr), nullptr);
  }
  return ::CreateWindowExW(ex_style, ShownWide(window_class).c_str(), ShownWide(text).c_str(), style, place.left,
                           place.top, place.right, place.bottom, parent, menu, ::GetModuleHandleW(nullptr), nullptr);
}

// The thread's messages, taken and handed on as wide ones for a wide window:
// through the ANSI calls a character outside the code page would be lost.
BOOL NextMessage(bool unicode, MSG& msg) {
  return unicode ? ::GetMessageW(&msg, nullptr, 0, 0) : ::GetMessageA(&msg, nullptr, 0, 0);
}

// A window's text: ANSI, or UTF-8 for a wide window.
void SetTextOf(bool unicode, HWND window, const std::string& text) {
  if (unicode) {
    ::SetWindowTextW(window, ShownWide(text).c_str());
  } else {
    ::SetWindowTextA(window, text.c_str());
  }
}

bool DialogKey(bool unicode, HWND form, MSG& msg) {
  return unicode ? ::IsDialogMessageW(form, &msg) : ::IsDialogMessageA(form, &msg);
}

void Deliver(bool unicode, const MSG& msg) {
  ::TranslateMessage(&msg);
  if (unicode) {
    ::DispatchMessageW(&msg);
  } else {
    ::DispatchMessageA(&msg);
  }
}

constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
constexpr DWORD kPlainStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kPlainExStyle = WS_EX_CONTROLPARENT;
constexpr DWORD kSizableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kSizableExStyle = WS_EX_CONTROLPARENT;

DWORD StyleOf(FormBorder border) {
  switch (border) {
    case FormBorder::Dialog: return kFormStyle;
    case FormBorder::Sizable: return kSizableStyle;
    default: return kPlainStyle;
  }
}

DWORD ExStyleOf(FormBorder border) {
  switch (border) {
    case FormBorder::Dialog: return kFormExStyle;
    case FormBorder::Sizable: return kSizableExStyle;
    default: return kPlainExStyle;
  }
}

// Combo boxes' window height is that of their open list.
bool IsComboBox(ControlKind kind) { return kind == ControlKind::DropDownList || kind == ControlKind::ComboEdit; }

// The program's main form, destroyed when the message loop ends.
std::unique_ptr<Form> gMainForm;

// A read-only box of several lines would keep Tab for itself.
bool IsTabStop(ControlKind kind) {
  return kind != ControlKind::Label && kind != ControlKind::Image && kind != ControlKind::ProgressBar &&
         kind != ControlKind::Pane && kind != ControlKind::Note;
}

bool IsPushButton(HWND control) {
  char name[16] = {};
  ::GetClassNameA(control, name, sizeof(name));
  if (lstrcmpiA(name, "Button") != 0) return false;
  const LONG type = ::GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The form that a message's window belongs to, if any.
HWND FormOf(HWND hwnd) {
  for (HWND h = hwnd; h; h = ::GetParent(h)) {
    if (::GetPropA(h, kFormProperty)) return h;
  }
  return nullptr;
}

// While a modal form runs, every other window of its thread that takes input
// is disabled, and exactly those are enabled again after: the full-screen
// saver under a dialog must not take the mouse on its way to the dialog's
// buttons, nor a click beside the dialog, as an exit.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND modal) : modal_(modal) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
    // The owner even when hidden (the application window), as it always was.
    HWND owner = ::GetWindow(modal, GW_OWNER);
    if (owner && ::IsWindowEnabled(owner) &&
        std::find(windows_.begin(), windows_.end(), owner) == windows_.end()) {
      windows_.push_back(owner);
    }
    for (HWND window : windows_) ::EnableWindow(window, FALSE);
  }
  ~OtherWindowsDisabled() { EnableAgain(); }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

  void EnableAgain() {
    for (HWND window : windows_) {
      if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    }
    windows_.clear();
  }

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self) {
    auto* disabled = reinterpret_cast<OtherWindowsDisabled*>(self);
    if (window != disabled->modal_ && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
      disabled->windows_.push_back(window);
    }
    return TRUE;
  }

  HWND modal_;
  std::vector<HWND> windows_;
};

}  // namespace

Form::Form(const char* caption, int client_width, int client_height,
           std::vector<ControlSpec> controls)
    : caption_(caption),
      client_width_(client_width),
      client_height_(client_height),
      controls_(std::move(controls)) {}

Form::~Form() {
  if (accelerators_) ::DestroyAcceleratorTable(accelerators_);
  if (hwnd_) {
    main_form_ = false;  // a form destroyed by its owner object ends nothing
    ::DestroyWindow(hwnd_);
  }
}

bool Form::Create(HWND owner) {
  if (!RegisterFormClass(&Form::WindowProc, unicode_)) return false;
  const DWORD style = StyleOf(border_);
  const DWORD ex_style = ExStyleOf(border_);
  // Centred on the primary monitor at the DPI it has.
  const auto centred = [&](int dpi) {
    RECT outer{0, 0, ScaleToDpi(client_width_, dpi), ScaleToDpi(client_height_, dpi)};
    AdjustOuterRectForDpi(outer, style, ex_style, dpi, menu_ != nullptr);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    return RECT{(::GetSystemMetrics(SM_CXSCREEN) - width) / 2, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                width, height};
  };
  dpi_ = SystemDpi();
  RECT place = centred(dpi_);
  if (!owner) owner = ApplicationWindow();
  hwnd_ = MakeWindow(unicode_, ex_style, unicode_ ? kWideFormClass : kFormClass, caption_.c_str(), style, place,
                     owner, menu_ ? menu_->Handle() : nullptr);
  if (!hwnd_) return false;
  // The primary monitor's scale may have changed since sign-in.
  if (const int dpi = WindowDpi(hwnd_); dpi != dpi_) {
    dpi_ = dpi;
    place = centred(dpi_);
    ::SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right, place.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Until the property is set, the window procedure leaves messages to the default.
  ::SetPropA(hwnd_, kFormProperty, this);

  font_.Reset(CreateDialogFont(kFormFontHeight, dpi_, TextsFitIn(kFormFontHeight)));
  bool previous_was_radio = false;
  for (const ControlSpec& desc : controls_) {
    const bool radio = desc.kind == ControlKind::RadioButton;
    // A run of radio buttons is one group for the arrow keys; every other
    // tab stop starts a group of its own.
    const bool group_start = IsTabStop(desc.kind) && !(radio && previous_was_radio);
    if (!CreateControl(desc, group_start)) return false;
    if (IsTabStop(desc.kind)) previous_was_radio = radio;
  }
  FormCreate();
  return true;
}

bool Form::CreateControl(const ControlSpec& desc, bool group_start) {
  const char* window_class = "";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD ex_style = 0;
  switch (desc.kind) {
    case ControlKind::Label:
      window_class = "STATIC";
      style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      break;
    case ControlKind::Edit:
    case ControlKind::PasswordEdit:
      window_class = "EDIT";
      style |= ES_AUTOHSCROLL | ES_LEFT;
      if (desc.kind == ControlKind::PasswordEdit) style |= ES_PASSWORD;
      ex_style = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Note:
      window_class = "EDIT";
      style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | ES_LEFT;
      ex_style = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Button:
      window_class = "BUTTON";
      style |= desc.role == ControlRole::Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case ControlKind::RadioButton:
      window_class = "BUTTON";
      style |= BS_RADIOBUTTON;  // checked by Form, so that each is its own tab stop
      break;
    case ControlKind::CheckBox:
      window_class = "BUTTON";
      style |= BS_AUTOCHECKBOX;
      break;
    case ControlKind::DropDownList:
      window_class = "COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL;
      break;
    case ControlKind::TrackBar:
      window_class = TRACKBAR_CLASSA;
      style |= TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
      break;
    case ControlKind::Image:
      window_class = ImageControlClass();
      if (!window_class) return false;
      break;
    case ControlKind::ComboEdit:
      window_class = "COMBOBOX";
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      break;
    case ControlKind::ListView:
      window_class = WC_LISTVIEWA;
      // Several rows may be chosen (Shift, Ctrl); the rows' cells are the
      // parent's, asked for as they are drawn.
      style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
      ex_style = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::ProgressBar:
      window_class = PROGRESS_CLASSA;
      break;
    case ControlKind::Pane:
      window_class = PixelPaneClass();
      if (!window_class) return false;
      break;
  }
  if (IsTabStop(desc.kind)) style |= WS_TABSTOP;
  if (group_start) style |= WS_GROUP;
  const RECT place = ControlRect(desc);
  HWND control = MakeWindow(unicode_, ex_style, window_class, desc.text ? desc.text : "", style, place, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(desc.id)));
  if (!control) return false;
  if (desc.kind == ControlKind::PasswordEdit) ::SendMessageA(control, EM_SETPASSWORDCHAR, '*', 0);
  StyleControl(control, desc);
  return true;
}

RECT Form::ControlRect(const ControlSpec& desc) const {
  int height = desc.height;
  // A combo box's window height is that of its open list.
  if (IsComboBox(desc.kind)) height = desc.height + desc.list_rows * desc.row_height + 2;
  return RECT{Scaled(desc.left), Scaled(desc.top), Scaled(desc.width), Scaled(height)};
}

void Form::StyleControl(HWND control, const ControlSpec& desc) {
  HFONT font = desc.font_height > 0 ? ControlFont(desc.font_height) : font_.Get();
  ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (IsComboBox(desc.kind)) {
    // https://learn.microsoft.com/windows/win32/controls/cb-setitemheight
    // The selection field's height leaves 6 pixels for the border.
    ::SendMessageA(control, CB_SETITEMHEIGHT, WPARAM(-1), Scaled(desc.height - 6));
    if (desc.row_height > 0) ::SendMessageA(control, CB_SETITEMHEIGHT, 0, Scaled(desc.row_height));
  }
}

void Form::ApplyDpi(int dpi) {
  dpi_ = dpi;
  // The old fonts stay until no control uses them.
  std::vector<std::unique_ptr<FontOwner>> old_fonts = std::move(control_fonts_);
  old_fonts.push_back(std::make_unique<FontOwner>(font_.Release()));
  control_fonts_.clear();
  control_font_heights_.clear();
  font_.Reset(CreateDialogFont(kFormFontHeight, dpi_, TextsFitIn(kFormFontHeight)));
  for (const ControlSpec& desc : controls_) {
    HWND control = Control(desc.id);
    const RECT place = ControlRect(desc);
    ::SetWindowPos(control, nullptr, place.left, place.top, place.right, place.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    StyleControl(control, desc);
    ::InvalidateRect(control, nullptr, TRUE);
  }
}

int Form::Scaled(int designed) const { return ScaleToDpi(designed, dpi_); }

std::function<bool(HFONT)> Form::TextsFitIn(int designed_height) const {
  return [this, designed_height](HFONT font) {
    HDC screen = ::GetDC(nullptr);
    if (!screen) return true;
    HGDIOBJ old = ::SelectObject(screen, font);
    bool fit = true;
    for (const ControlSpec& desc : controls_) {
      const int height = desc.font_height > 0 ? desc.font_height : kFormFontHeight;
      if (height != designed_height || !HasFixedText(desc.kind) || !desc.text || !*desc.text) continue;
      SIZE extent{};
      if (unicode_) {
        const std::wstring text = ShownWide(desc.text);
        ::GetTextExtentPoint32W(screen, text.c_str(), int(text.size()), &extent);
      } else {
        ::GetTextExtentPoint32A(screen, desc.text, lstrlenA(desc.text), &extent);
      }
      if (extent.cx > TextRoom(desc, screen)) fit = false;
    }
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return fit;
  };
}

int Form::TextRoom(const ControlSpec& desc, HDC dc) const {
  const int width = Scaled(desc.width);
  switch (desc.kind) {
    // The glyph and the gap after it, half a digit, as the button draws it.
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: {
      INT digit = 0;
      ::GetCharWidth32A(dc, '0', '0', &digit);
      return width - ::GetSystemMetrics(SM_CXMENUCHECK) - digit / 2;
    }
    case ControlKind::Button:
      return width - 2 * ::GetSystemMetrics(SM_CXEDGE);
    default:
      return width;
  }
}

void Form::SetParentWindow(HWND parent) {
  // The desktop as "foreground window" (nothing else in front at start) is no
  // parent: a child of it could never be activated or take the keyboard.
  if (!hwnd_ || !parent || parent == ::GetDesktopWindow()) return;
  RECT screen{};
  ::GetWindowRect(hwnd_, &screen);
  const LONG style = ::GetWindowLongA(hwnd_, GWL_STYLE);
  ::SetWindowLongA(hwnd_, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
  ::SetParent(hwnd_, parent);
  POINT place{screen.left, screen.top};
  ::ScreenToClient(parent, &place);
  ::SetWindowPos(hwnd_, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::SetBounds(int left, int top, int width, int height) {
  ::SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::FitWorkArea() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT& work = monitor.rcWork;
  RECT outer{};
  ::GetWindowRect(hwnd_, &outer);
  // The least size holds: WM_GETMINMAXINFO keeps a form from going below it.
  const int height = std::min<int>(outer.bottom - outer.top, work.bottom - work.top);
  const int top = std::max<int>(work.top, std::min<int>(outer.top, work.bottom - height));
  if (height == outer.bottom - outer.top && top == outer.top) return;
  SetBounds(outer.left, top, outer.right - outer.left, height);
}

void Form::SetTopMost() {
  ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::SetColor(COLORREF color) { background_ = std::make_unique<BrushOwner>(::CreateSolidBrush(color)); }

void Form::SetMenuBar(std::unique_ptr<MenuBar> menu) { menu_ = std::move(menu); }

void Form::Show() {
  shown_ = true;
  saved_focus_ = nullptr;
  FormShow();  // may choose the control to focus
  for (const ControlSpec& desc : controls_) {
    if (saved_focus_) break;
    if (IsTabStop(desc.kind)) saved_focus_ = Control(desc.id);
  }
  // The activation that showing brings gives the focus to saved_focus_.
  ::ShowWindow(hwnd_, show_command_);
  if (saved_focus_) ::SetFocus(saved_focus_);
}

void Form::Focus(int id) {
  saved_focus_ = Control(id);  // also what the next activation gives back
  if (::IsWindowVisible(hwnd_)) ::SetFocus(saved_focus_);
}

void Form::Hide() {
  ::ShowWindow(hwnd_, SW_HIDE);
  if (!shown_) return;
  shown_ = false;
  FormHide();
}

void Form::Close() {
  if (in_modal_run_) {
    modal_result_ = kModalResultCancel;
  } else if (hwnd_ && !closing_) {
    // Destroying sends messages (the loss of the activation) that may ask to
    // close again; the window ends once.
    closing_ = true;
    ::DestroyWindow(hwnd_);
  }
}

int Form::ShowModal() {
  OtherWindowsDisabled disabled(hwnd_);
  modal_result_ = 0;
  in_modal_run_ = true;
  Show();
  MSG msg;
  while (modal_result_ == 0) {
    const BOOL got = NextMessage(unicode_, msg);
    if (got == 0) {
      ::PostQuitMessage(int(msg.wParam));  // leave the quit to the outer loop
      break;
    }
    if (got < 0) break;
    if (DialogKey(unicode_, hwnd_, msg)) continue;
    Deliver(unicode_, msg);
  }
  if (modal_result_ == 0) modal_result_ = kModalResultCancel;
  // Enabled before the hide, so that the owner gets the activation back.
  disabled.EnableAgain();
  Hide();
  in_modal_run_ = false;
  return modal_result_;
}

std::string Form::Text(int id) const {
  HWND control = Control(id);
  if (unicode_) {
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(size_t(length) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return Utf8FromWide(text);
  }
  const int length = ::GetWindowTextLengthA(control);
  std::string text(size_t(length) + 1, '\0');
  const int got = ::GetWindowTextA(control, text.data(), length + 1);
  text.resize(size_t(got > 0 ? got : 0));
  return text;
}

void Form::SetText(int id, const std::string& text) { SetTextOf(unicode_, Control(id), text); }

void Form::SetCaption(const std::string& text) { SetTextOf(unicode_, hwnd_, text); }

void Form::SetIcon(int resource) {
  // https://learn.microsoft.com/windows/win32/winmsg/wm-seticon
  // Shared icons belong to the system, which frees them with the program.
  const struct {
    WPARAM kind;
    int width, height;
  } kinds[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
  for (const auto& kind : kinds) {
    HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                               ::GetSystemMetrics(kind.width), ::GetSystemMetrics(kind.height), LR_SHARED);
    if (icon) ::SendMessageW(hwnd_, WM_SETICON, kind.kind, reinterpret_cast<LPARAM>(icon));
  }
}

void Form::SetListEntries(int id, const std::string& entries) {
  HWND list = Control(id);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  size_t start = 0;
  while (start <= entries.size()) {
    size_t end = entries.find('\n', start);
    if (end == std::string::npos) end = entries.size();
    const std::string line = entries.substr(start, end - start);
    if (!(end == entries.size() && line.empty())) {
      if (unicode_) {
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShownWide(line).c_str()));
      } else {
        ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
    }
    start = end + 1;
  }
}

int Form::ListIndex(int id) const {
  return int(::SendMessageA(Control(id), CB_GETCURSEL, 0, 0));
}

void Form::SetListIndex(int id, int index) {
  // CB_SETCURSEL with an index past the end clears the selection.
  ::SendMessageA(Control(id), CB_SETCURSEL, WPARAM(index), 0);
}

bool Form::Checked(int id) const {
  return ::SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form::SetChecked(int id, bool checked) {
  const ControlSpec* desc = Desc(id);
  if (desc && desc->kind == ControlKind::RadioButton && checked) {
    // The group: the run of radio buttons around this one in the table.
    size_t at = size_t(desc - controls_.data());
    size_t first = at;
    while (first > 0 && controls_[first - 1].kind == ControlKind::RadioButton) --first;
    for (size_t i = first; i < controls_.size() && controls_[i].kind == ControlKind::RadioButton;
         ++i) {
      if (i == at) continue;
      HWND other = Control(controls_[i].id);
      ::SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
      ::SetWindowLongA(other, GWL_STYLE, ::GetWindowLongA(other, GWL_STYLE) | WS_TABSTOP);
    }
  }
  HWND button = Control(id);
  ::SendMessageA(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK moves WS_TABSTOP to the checked radio button; here every one
  // keeps its own place in the tab order.
  ::SetWindowLongA(button, GWL_STYLE, ::GetWindowLongA(button, GWL_STYLE) | WS_TABSTOP);
}

void Form::SetTrackRange(int id, int minimum, int maximum, int page_size, int tick_every) {
  HWND track = Control(id);
  ::SendMessageA(track, TBM_SETRANGEMIN, FALSE, minimum);
  ::SendMessageA(track, TBM_SETRANGEMAX, TRUE, maximum);
  ::SendMessageA(track, TBM_SETPAGESIZE, 0, page_size);
  ::SendMessageA(track, TBM_SETTICFREQ, WPARAM(tick_every), 0);
}

int Form::TrackPosition(int id) const {
  return int(::SendMessageA(Control(id), TBM_GETPOS, 0, 0));
}

void Form::SetTrackPosition(int id, int position) {
  // The track bar itself holds the position within its range.
  ::SendMessageA(Control(id), TBM_SETPOS, TRUE, position);
}

void Form::SetPicture(int id, Picture& picture) { SetImageControlPicture(Control(id), picture); }

void Form::SetAccelerators(const std::vector<ACCEL>& keys) {
  if (accelerators_) ::DestroyAcceleratorTable(accelerators_);
  std::vector<ACCEL> table = keys;
  accelerators_ = table.empty() ? nullptr : ::CreateAcceleratorTableA(table.data(), int(table.size()));
}

bool Form::TranslateAccelerator(MSG& msg) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-translateacceleratora
  if (!accelerators_ || !hwnd_) return false;
  return unicode_ ? ::TranslateAcceleratorW(hwnd_, accelerators_, &msg) != 0
                  : ::TranslateAcceleratorA(hwnd_, accelerators_, &msg) != 0;
}

void Form::SetMaxLength(int id, int length) {
  // https://learn.microsoft.com/windows/win32/controls/em-limittext
  ::SendMessageA(Control(id), EM_LIMITTEXT, WPARAM(length), 0);
}

void Form::SetControlBounds(int id, int left, int top, int width, int height) {
  ControlSpec* desc = Desc(id);
  if (!desc) return;
  desc->left = left;
  desc->top = top;
  desc->width = width;
  desc->height = height;
  const RECT place = ControlRect(*desc);
  ::SetWindowPos(Control(id), nullptr, place.left, place.top, place.right, place.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetControlVisible(int id, bool visible) {
  ::ShowWindow(Control(id), visible ? SW_SHOW : SW_HIDE);
}

SIZE Form::OuterSize() const {
  RECT outer{};
  ::GetWindowRect(hwnd_, &outer);
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

const ControlSpec* Form::Desc(int id) const {
  for (const ControlSpec& desc : controls_) {
    if (desc.id == id) return &desc;
  }
  return nullptr;
}

ControlSpec* Form::Desc(int id) {
  return const_cast<ControlSpec*>(static_cast<const Form*>(this)->Desc(id));
}

const ControlSpec* Form::RoleButton(ControlRole role) const {
  for (const ControlSpec& desc : controls_) {
    if (desc.kind == ControlKind::Button && desc.role == role) return &desc;
  }
  return nullptr;
}

void Form::ButtonClicked(int id) {
  const ControlSpec* desc = Desc(id);
  if (!desc) return;
  if (desc->kind == ControlKind::RadioButton) SetChecked(id, true);
  if (desc->modal_result != 0 && in_modal_run_) modal_result_ = desc->modal_result;
  Click(id);
}

HFONT Form::ControlFont(int designed_height) {
  for (size_t i = 0; i < control_fonts_.size(); ++i) {
    if (control_font_heights_[i] == designed_height) return control_fonts_[i]->Get();
  }
  control_fonts_.push_back(
      std::make_unique<FontOwner>(CreateDialogFont(designed_height, dpi_, TextsFitIn(designed_height))));
  control_font_heights_.push_back(designed_height);
  return control_fonts_.back()->Get();
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Form* form = static_cast<Form*>(::GetPropA(hwnd, kFormProperty));
  if (!form) {
    return ::IsWindowUnicode(hwnd) ? ::DefWindowProcW(hwnd, msg, wparam, lparam)
                                   : ::DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  return form->Handle(msg, wparam, lparam);
}

LRESULT Form::DefaultHandling(UINT msg, WPARAM wparam, LPARAM lparam) const {
  return unicode_ ? ::DefWindowProcW(hwnd_, msg, wparam, lparam) : ::DefWindowProcA(hwnd_, msg, wparam, lparam);
}

LRESULT Form::Handle(UINT msg, WPARAM wparam, LPARAM lparam) {
  // https://learn.microsoft.com/windows/win32/menurc/wm-setcursor
  // While the program is busy the hourglass wins over every form's own
  // pointer and its controls' (which ask their form first). A click on a
  // disabled window (HTERROR) keeps its default handling.
  if (msg == WM_SETCURSOR && BusyCursor::Active() && short(LOWORD(lparam)) != HTERROR) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    return TRUE;
  }
  LRESULT result = 0;
  if (Message(msg, wparam, lparam, result)) return result;
  switch (msg) {
    // https://learn.microsoft.com/windows/win32/dlgbox/dm-getdefid
    // IsDialogMessage asks which button Enter clicks: the focused push button,
    // else the default one.
    case DM_GETDEFID: {
      HWND focus = ::GetFocus();
      if (focus && ::GetParent(focus) == hwnd_ && IsPushButton(focus)) {
        return MAKELRESULT(::GetDlgCtrlID(focus), DC_HASDEFID);
      }
      const ControlSpec* button = RoleButton(ControlRole::Default);
      return button ? MAKELRESULT(button->id, DC_HASDEFID) : 0;
    }
    // https://learn.microsoft.com/windows/win32/menurc/wm-command
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      if (id == IDCANCEL || id == IDOK) {
        const ControlSpec* button =
            RoleButton(id == IDCANCEL ? ControlRole::Cancel : ControlRole::Default);
        if (button && ::IsWindowEnabled(Control(button->id))) ButtonClicked(button->id);
        return 0;
      }
      const ControlSpec* desc = Desc(id);
      if (!desc) break;
      // An accelerator (code 1, no control) clicks its button as a click would.
      if (code == 1 && lparam == 0) {
        if (desc->kind == ControlKind::Button && ::IsWindowEnabled(Control(id))) ButtonClicked(id);
        return 0;
      }
      if (code == BN_CLICKED &&
          (desc->kind == ControlKind::Button || desc->kind == ControlKind::RadioButton ||
           desc->kind == ControlKind::CheckBox)) {
        ButtonClicked(id);
      } else if (code == EN_CHANGE) {
        Change(id);
      }
      return 0;
    }
    // https://learn.microsoft.com/windows/win32/winmsg/wm-timer
    case WM_TIMER:
      if (Timer(wparam)) return 0;
      break;
    // https://learn.microsoft.com/windows/win32/inputdev/wm-activate
    // A plain window takes the focus itself on activation; give it back to
    // the control that had it.
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd_, focus)) saved_focus_ = focus;
      } else if (saved_focus_ && ::IsWindow(saved_focus_)) {
        ::SetFocus(saved_focus_);
        return 0;
      }
      break;
    // https://learn.microsoft.com/windows/win32/controls/wm-ctlcolorstatic
    // The system's brush and background stay; only a label's own text colour changes.
    case WM_CTLCOLORSTATIC: {
      const LRESULT brush = DefaultHandling(msg, wparam, lparam);
      const ControlSpec* desc = Desc(::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)));
      if (desc && desc->text_color != CLR_INVALID) {
        ::SetTextColor(reinterpret_cast<HDC>(wparam), desc->text_color);
      }
      return brush;
    }
    // https://learn.microsoft.com/windows/win32/hidpi/wm-dpichanged
    // A dialog moved to a monitor of another DPI takes the size the system
    // suggests and scales its controls; the saver window keeps its bounds.
    case WM_DPICHANGED:
      if (border_ == FormBorder::None) break;
      {
        ApplyDpi(LOWORD(wparam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-getminmaxinfo
    // A sizable form is never made smaller than it was designed.
    case WM_GETMINMAXINFO:
      if (border_ != FormBorder::Sizable) break;
      {
        const int least = least_client_height_ ? std::min(least_client_height_, client_height_) : client_height_;
        RECT outer{0, 0, Scaled(client_width_), Scaled(least)};
        AdjustOuterRectForDpi(outer, StyleOf(border_), ExStyleOf(border_), dpi_, menu_ != nullptr);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = POINT{outer.right - outer.left, outer.bottom - outer.top};
      }
      return 0;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-close
    case WM_CLOSE:
      Close();
      return 0;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-erasebkgnd
    case WM_ERASEBKGND:
      if (!background_) break;
      {
        RECT client{};
        ::GetClientRect(hwnd_, &client);
        ::FillRect(reinterpret_cast<HDC>(wparam), &client, background_->Get());
      }
      return 1;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-destroy
    // A window that ends while shown stops being shown too.
    case WM_DESTROY:
      closing_ = true;
      // A window destroys the menu it still has; the form's MenuBar owns it.
      if (menu_) ::SetMenu(hwnd_, nullptr);
      if (shown_) {
        shown_ = false;
        FormHide();
      }
      break;
    // https://learn.microsoft.com/windows/win32/winmsg/wm-ncdestroy
    case WM_NCDESTROY: {
      const LRESULT result = DefaultHandling(msg, wparam, lparam);
      ::RemovePropA(hwnd_, kFormProperty);
      hwnd_ = nullptr;
      if (main_form_) ::PostQuitMessage(0);
      return result;
    }
    default:
      break;
  }
  return DefaultHandling(msg, wparam, lparam);
}

bool HasFixedText(ControlKind kind) {
  return kind == ControlKind::Label || kind == ControlKind::RadioButton || kind == ControlKind::Button ||
         kind == ControlKind::CheckBox;
}

void SetMainForm(std::unique_ptr<Form> form) {
  form->MakeMainForm();
  if (!(::GetWindowLongA(form->Handle(), GWL_STYLE) & WS_CHILD)) ShowApplicationEntry();
  gMainForm = std::move(form);
}

void RunMessageLoop() {
  // A Unicode main form's program is a wide one throughout.
  const bool unicode = gMainForm && gMainForm->Unicode();
  MSG msg;
  while (NextMessage(unicode, msg) > 0) {
    HWND form = FormOf(msg.hwnd);
    if (form) {
      auto* owner = static_cast<Form*>(::GetPropA(form, kFormProperty));
      if (owner && owner->TranslateAccelerator(msg)) continue;
      if (DialogKey(unicode, form, msg)) continue;
    }
    Deliver(unicode, msg);
  }
  gMainForm.reset();
}

}  // namespace diascope
