#pragma once
// A dialog-style form built in code: a fixed dialog border, centred on the
// screen, "MS Sans Serif" of height 11 px, and controls described by a table
// in client pixels. Sizes are designed for 96 DPI and scaled to the DPI of the
// form's monitor. Enough for the settings and password dialogs, whose texts
// are the system's ANSI ones; a Unicode form (the authoring programs') makes
// its window and controls wide and takes and gives its texts as UTF-8.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diascope {

// An Image shows a copy of a picture at its own size, centred and cut at the
// control's edges. A ComboEdit is a drop-down list that also takes typed text;
// a ListView is a report list (platform/list_view_win.h); a Pane shows pixels
// given to it (platform/image_control_win.h). A Note is a read-only box of
// several lines that wraps its text and scrolls, for messages read in full.
enum class ControlKind {
  Label, Edit, PasswordEdit, Button, DropDownList, RadioButton, TrackBar, Image,
  ComboEdit, ListView, ProgressBar, Pane, Note, CheckBox,
};

// Labels, radio buttons and push buttons show the text they were made with.
bool HasFixedText(ControlKind kind);

// Enter clicks the Default button (or the focused button), Esc the Cancel one.
enum class ControlRole { None, Default, Cancel };

struct ControlSpec {
  int id;  // unique within the form, 100 and up (1 and 2 are Enter and Esc)
  ControlKind kind;
  const char* name;
  int left, top, width, height;
  const char* text;
  ControlRole role = ControlRole::None;
  int modal_result = 0;  // a button's own result: a click ends a modal run with it
  int list_rows = 0;     // drop-down lists: rows visible when open
  int row_height = 0;    // drop-down lists: height of one row
  int font_height = 0;   // character height in pixels; 0: the form's font
  COLORREF text_color = CLR_INVALID;  // labels: CLR_INVALID is the system's colour
};

// Owner of one GDI font.
class FontOwner {
 public:
  FontOwner() = default;
  explicit FontOwner(HFONT font) : font_(font) {}
  ~FontOwner() {
    if (font_) ::DeleteObject(font_);
  }
  FontOwner(const FontOwner&) = delete;
  FontOwner& operator=(const FontOwner&) = delete;
  HFONT Get() const { return font_; }
  HFONT Release() {
    HFONT font = font_;
    font_ = nullptr;
    return font;
  }
  void Reset(HFONT font) {
    if (font_) ::DeleteObject(font_);
    font_ = font;
  }

 private:
  HFONT font_ = nullptr;
};

class BrushOwner;
class MenuBar;
class Picture;

// A dialog has the fixed dialog frame and a caption; a plain form has neither
// (the saver window); a sizable one is a main window the user resizes,
// maximises and minimises, no smaller than its designed client size.
enum class FormBorder { Dialog, None, Sizable };

constexpr int kModalResultOk = 1;
constexpr int kModalResultCancel = 2;

class Form {
 public:
  // `controls` lists the tab-stop controls in tab order; labels may sit
  // anywhere between them.
  Form(const char* caption, int client_width, int client_height,
       std::vector<ControlSpec> controls);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Builds the hidden window and its controls, centred on the screen. The
  // form stays above `owner` (by default the application window).
  bool Create(HWND owner = nullptr);
  HWND Handle() const { return hwnd_; }
  HWND Control(int id) const { return ::GetDlgItem(hwnd_, id); }
  const std::vector<ControlSpec>& Controls() const { return controls_; }

  // The main form ends the message loop when its window is destroyed.
  void MakeMainForm() { main_form_ = true; }
  // Makes the form a child window of a foreign window, keeping its place on
  // the screen.
  void SetParentWindow(HWND parent);
  // The outer rectangle in pixels of the screen (not scaled), in the
  // parent's client coordinates for a child form.
  void SetBounds(int left, int top, int width, int height);
  // Stays above every window that is not top-most itself.
  void SetTopMost();
  // A sizable form may be made as short as `designed_height` client pixels
  // (its designed height otherwise), and is made no taller than the work area
  // of its monitor, down to that height: a window taller than a small screen
  // hides its bottom under the taskbar.
  void SetLeastClientHeight(int designed_height) { least_client_height_ = designed_height; }
  void FitWorkArea();
  // Show() then shows the form maximised.
  void SetMaximized() { show_command_ = SW_SHOWMAXIMIZED; }

  void Show();  // runs FormShow, shows, focuses the first tab stop
  void Hide();  // hides, runs FormHide
  // Outside a modal run destroys the window; inside one ends it with Cancel.
  void Close();
  // True from Close() or the window's destruction on.
  bool Closing() const { return closing_; }
  // Shows the form, runs messages until a modal result is set, hides it.
  // Meanwhile the owner and every other shown window of the thread are
  // disabled.
  int ShowModal();
  void SetModalResult(int result) { modal_result_ = result; }

  // ANSI text, or UTF-8 in a Unicode form.
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  // The caption bar's text, as SetText takes it.
  void SetCaption(const std::string& text);
  // The program's icon resource `resource` as the window's, in its caption
  // and the taskbar, each in the size the system asks for.
  void SetIcon(int resource);
  bool Unicode() const { return unicode_; }
  // Before the form is shown (in FormShow) this chooses the control that Show()
  // focuses instead of the first tab stop.
  void Focus(int id);
  // Replaces a list's entries with the lines of `entries` (line-feed separated).
  void SetListEntries(int id, const std::string& entries);
  int ListIndex(int id) const;
  void SetListIndex(int id, int index);  // out of range: nothing selected
  bool Checked(int id) const;
  void SetChecked(int id, bool checked);  // checking a radio button unchecks its group
  void SetTrackRange(int id, int minimum, int maximum, int page_size, int tick_every);
  int TrackPosition(int id) const;
  void SetTrackPosition(int id, int position);  // held within the range
  // Image controls: shows a copy of the picture's pixels (none when it cannot
  // be decoded).
  void SetPicture(int id, Picture& picture);
  // Edit boxes: the most characters the user can type.
  void SetMaxLength(int id, int length);
  // A control's place in designed client pixels; it keeps it at a new DPI.
  void SetControlBounds(int id, int left, int top, int width, int height);
  void SetControlVisible(int id, bool visible);
  // The window's outer size in pixels, frame and caption bar included.
  SIZE OuterSize() const;
  // The width a control leaves for its text set in the font selected into dc.
  int TextRoom(const ControlSpec& desc, HDC dc) const;
  // The DPI the form is drawn for, and a designed size scaled to it.
  int Dpi() const { return dpi_; }
  int Scaled(int designed) const;

  // Keys that click a button of the form wherever the focus is within it:
  // each entry's cmd is the button's id. A disabled button is not clicked.
  void SetAccelerators(const std::vector<ACCEL>& keys);
  // The message loop asks this first; true when the key was an accelerator.
  bool TranslateAccelerator(MSG& msg);

  void StartTimer(UINT_PTR id, UINT period_ms) { ::SetTimer(hwnd_, id, period_ms, nullptr); }
  void KillTimer(UINT_PTR id) { ::KillTimer(hwnd_, id); }

 protected:
  virtual void FormCreate() {}  // after the controls exist
  virtual void FormShow() {}
  virtual void FormHide() {}
  virtual void Click(int /*id*/) {}
  virtual void Change(int /*id*/) {}
  // True when the timer was handled; false passes the message on.
  virtual bool Timer(UINT_PTR /*id*/) { return false; }
  // Sees every message of the form's window first; true when it handled the
  // message and set `result`, false to pass it on to the form's own handling.
  virtual bool Message(UINT /*msg*/, WPARAM /*wparam*/, LPARAM /*lparam*/, LRESULT& /*result*/) {
    return false;
  }

  // Each only before Create().
  void SetBorder(FormBorder border) { border_ = border; }
  // A wide window and controls: any character reaches and leaves them whole,
  // whatever the system's ANSI code page holds.
  void SetUnicode() { unicode_ = true; }
  // The background that the window's erase paints; the system's button face
  // unless set.
  void SetColor(COLORREF color);
  // A menu bar over the client area, which keeps its designed size under it.
  void SetMenuBar(std::unique_ptr<MenuBar> menu);
  MenuBar* Menu() const { return menu_.get(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT msg, WPARAM wparam, LPARAM lparam);
  bool CreateControl(const ControlSpec& desc, bool group_start);
  // The control's window rectangle at the form's DPI (right and bottom hold
  // the width and height).
  RECT ControlRect(const ControlSpec& desc) const;
  // Gives a control its font and list rows at the form's DPI.
  void StyleControl(HWND control, const ControlSpec& desc);
  // Scales the form's fonts and controls to a new DPI.
  void ApplyDpi(int dpi);
  const ControlSpec* Desc(int id) const;
  ControlSpec* Desc(int id);
  const ControlSpec* RoleButton(ControlRole role) const;
  void ButtonClicked(int id);
  // Whether every fixed text of the controls of that designed font height
  // fits its control when set in a font.
  std::function<bool(HFONT)> TextsFitIn(int designed_height) const;
  // The font of a designed height other than the form's, at the form's DPI.
  HFONT ControlFont(int designed_height);
  // The window's default handling, ANSI or wide as the window is.
  LRESULT DefaultHandling(UINT msg, WPARAM wparam, LPARAM lparam) const;

  std::string caption_;
  int client_width_;
  int client_height_;
  int least_client_height_ = 0;  // 0: the designed height
  std::vector<ControlSpec> controls_;
  int dpi_ = 96;
  FontOwner font_;
  std::vector<std::unique_ptr<FontOwner>> control_fonts_;  // one per other height
  std::vector<int> control_font_heights_;                  // their designed heights
  HWND hwnd_ = nullptr;
  HWND saved_focus_ = nullptr;
  FormBorder border_ = FormBorder::Dialog;
  std::unique_ptr<BrushOwner> background_;  // null: the class brush
  std::unique_ptr<MenuBar> menu_;           // outlives the window, which lets go of it first
  HACCEL accelerators_ = nullptr;
  int show_command_ = SW_SHOW;
  bool shown_ = false;  // between Show() and Hide() or the window's end
  bool closing_ = false;
  bool main_form_ = false;
  bool unicode_ = false;
  bool in_modal_run_ = false;
  int modal_result_ = 0;
};

// Makes `form` the program's main form: its window's end ends the message loop.
void SetMainForm(std::unique_ptr<Form> form);

// Runs the thread's messages, with dialog keys (Tab, Enter, Esc) for forms,
// until the main form's window is gone, then destroys the main form.
void RunMessageLoop();

}  // namespace diascope
