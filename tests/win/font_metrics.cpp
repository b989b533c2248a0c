// Reports the font the forms get and whether each control's text fits its
// designed width. The widths were made for an 8-point sans serif of average
// character width 5 and height 13 at 96 DPI; a wider face cuts the texts.
//   font_metrics [aware]
//   FONT requested|matched height average-width dpi requested-height
//   TEXT form control room extent|text
// room is the width the control leaves for its text, extent the text's width.
// "aware" makes the program aware of the DPI first, as the saver's manifest
// makes the saver, so that the forms scale themselves.
#include <windows.h>

#include <utility>

#include "payload/blob_res.h"
#include "platform/gdi_canvas_win.h"
#include "settings/conf_form_win.h"
#include "settings/passwd_form_win.h"
#include "settings/prompt_passwd_form_win.h"
#include "settings/settings_win.h"
#include "win_test_support.h"

using namespace diascope;

namespace {

// Selects a font into a device context and puts the old one back.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font) : dc_(dc), old_(::SelectObject(dc, font)) {}
  ~SelectedFont() { ::SelectObject(dc_, old_); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

void DescribeFont(const Form& form) {
  HWND first = form.Control(form.Controls()[0].id);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(first, WM_GETFONT, 0, 0));
  LOGFONTA requested{};
  ::GetObjectA(font, sizeof(requested), &requested);
  WindowDC dc(first, nullptr);
  SelectedFont selected(dc.Get(), font);
  char matched[LF_FACESIZE] = {};
  ::GetTextFaceA(dc.Get(), sizeof(matched), matched);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc.Get(), &tm);
  Say("FONT %s|%s %ld %ld %d %ld\n", requested.lfFaceName, matched, tm.tmHeight, tm.tmAveCharWidth,
      ::GetDeviceCaps(dc.Get(), LOGPIXELSY), requested.lfHeight);
}

void DescribeTexts(const char* name, const Form& form) {
  for (const ControlSpec& desc : form.Controls()) {
    if (!HasFixedText(desc.kind) || !desc.text || !*desc.text) continue;
    HWND control = form.Control(desc.id);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    WindowDC dc(control, nullptr);
    SelectedFont selected(dc.Get(), font);
    SIZE extent{};
    ::GetTextExtentPoint32A(dc.Get(), desc.text, lstrlenA(desc.text), &extent);
    Say("TEXT %s %s %d %ld|%s\n", name, desc.name, form.TextRoom(desc, dc.Get()), extent.cx, desc.text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && lstrcmpA(argv[1], "aware") == 0) BecomeDpiAware();
  gPayloadDefaults = TestDefaults();
  LoadSettings();
  TConfForm conf(ProgramSettings(), gShowOptions.motion);
  TPasswdForm passwd(ProgramSettings());
  TPromptPasswdForm prompt(gSaverSettings);
  const std::pair<const char*, Form*> forms[] = {
      {"conf", &conf}, {"passwd", &passwd}, {"prompt", &prompt}};
  for (const auto& [name, form] : forms) {
    if (!form->Create()) return 3;
  }
  DescribeFont(conf);
  for (const auto& [name, form] : forms) DescribeTexts(name, *form);
  return 0;
}
