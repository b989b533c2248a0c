/*
 * Builds the install dialog from a table of controls and lays it out when the form is created.
 * FormCreate gives the optional title picture's size and the unscaled window and screen sizes to
 * LayOutSetupForm, then applies the result to the controls and the window. Click passes button
 * presses to their handlers; install and uninstall read the name back from NameBox.
 */
#include "setup/setup_form_win.h"

#include <optional>

#include "platform/dpi_scale.h"
#include "setup/saver_name.h"
#include "setup/setup_layout.h"

namespace diascope {

namespace {

using K = ControlKind;
using R = ControlRole;
using S = TSetupForm;

ControlSpec Row(int id, ControlKind kind, const char* name, const Bounds& b, const char* text,
                 ControlRole role = R::None) {
  return ControlSpec{id, kind, name, b.left, b.top, b.width, b.height, text, role};
}

std::vector<ControlSpec> SetupControls() {
  return {
      Row(S::TitleImage, K::Image, "TitleImage", kTitleImageBounds, ""),
      Row(S::NameLbl, K::Label, "NameLbl", kNameLblBounds, "Screen Saver's Name:"),
      Row(S::NameBox, K::Edit, "NameBox", kNameBoxBounds, ""),
      Row(S::InstallBtn, K::Button, "InstallBtn", kInstallBtnBounds, "Install", R::Default),
      Row(S::UninstallBtn, K::Button, "UninstallBtn", kUninstallBtnBounds, "Uninstall"),
      Row(S::CancelBtn, K::Button, "CancelBtn", kCancelBtnBounds, "Cancel", R::Cancel),
  };
}

}  // namespace

// The picture is kept as a bare pointer, so it must live at least until FormCreate has used it;
// null means no picture.
TSetupForm::TSetupForm(Picture* title, std::string saver_name)
    : Form("Install / Uninstall", kSetupClientWidth, kSetupClientHeight, SetupControls()),
      title_(title),
      saver_name_(std::move(saver_name)) {}

void TSetupForm::Place(int id, const Bounds& b) { SetControlBounds(id, b.left, b.top, b.width, b.height); }

void TSetupForm::FormCreate() {
  SetMaxLength(NameBox, int(kMaxSaverNameLength));
  std::optional<Size> picture;
  if (title_) {
    SetPicture(TitleImage, *title_);
    picture = Size{title_->Width(), title_->Height()};
  }
  // The layout works in designed pixels; the frame keeps its own size.
  const SIZE outer = OuterSize();
  const auto designed = [this](int pixels) { return UnscaleFromDpi(pixels, Dpi()); };
  const Size designed_outer{designed(outer.cx), designed(outer.cy)};
  const SetupLayout layout = LayOutSetupForm(
      designed_outer, Size{designed(::GetSystemMetrics(SM_CXSCREEN)), designed(::GetSystemMetrics(SM_CYSCREEN))},
      picture);
  SetControlVisible(TitleImage, layout.show_title_image);
  Place(TitleImage, layout.title_image);
  Place(NameLbl, layout.name_lbl);
  Place(NameBox, layout.name_box);
  SetText(NameBox, saver_name_);
  Place(InstallBtn, layout.install_btn);
  Place(UninstallBtn, layout.uninstall_btn);
  Place(CancelBtn, layout.cancel_btn);
  // Only the growth is scaled and added to the real outer size. At 150% a window 480 pixels wide
  // counts as 320; a layout of 350 adds 45, giving 525, and an unchanged layout adds nothing.
  SetBounds(Scaled(layout.dialog.left), Scaled(layout.dialog.top),
            outer.cx + Scaled(layout.dialog.width - designed_outer.width),
            outer.cy + Scaled(layout.dialog.height - designed_outer.height));
}

// A prefilled name needs no typing, so focus goes to Install; this relies on FormCreate having set
// the text.
void TSetupForm::FormShow() { Focus(Text(NameBox).empty() ? NameBox : InstallBtn); }

void TSetupForm::Click(int id) {
  if (id == InstallBtn) InstallBtnClick();
  if (id == UninstallBtn) UninstallBtnClick();
  if (id == CancelBtn) CancelBtnClick();
}

}  // namespace diascope
