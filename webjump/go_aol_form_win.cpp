/*
 * Builds the dialog from a fixed table of controls handed to the base form; UrlLbl starts empty,
 * and the caller sets its text before showing.
 */
#include "webjump/go_aol_form_win.h"

namespace diascope {

namespace {

using K = ControlKind;
using R = ControlRole;
using G = TGoAOLForm;

constexpr int kLabelFontHeight = 13;
constexpr COLORREF kNavy = RGB(0, 0, 128);

// RGB() cannot yield CLR_INVALID, so the default stays distinct from every real colour, black
// included.
ControlSpec LabelFont(ControlSpec control, COLORREF colour = CLR_INVALID) {
  control.font_height = kLabelFontHeight;
  control.text_color = colour;
  return control;
}

std::vector<ControlSpec> GoAOLControls() {
  return {
      LabelFont({G::Label1, K::Label, "Label1", 16, 13, 196, 16, "Our World Wide Web address is:"}),
      LabelFont({G::UrlLbl, K::Label, "UrlLbl", 32, 37, 361, 17, ""}, kNavy),
      LabelFont({G::Label2, K::Label, "Label2", 16, 61, 376, 16,
                 "Please write this address down before starting American Online."}),
      {G::StartAOLBtn, K::Button, "StartAOLBtn", 114, 93, 75, 25, "Start AOL", R::Default,
       kModalResultOk},
      {G::CancelBtn, K::Button, "CancelBtn", 218, 93, 75, 25, "Cancel", R::Cancel,
       kModalResultCancel},
  };
}

}  // namespace

// Width 407 centres the button pair: 114 on the left, 407 - (218 + 75) = 114 on the right.
TGoAOLForm::TGoAOLForm() : Form("Visit Us Online", 407, 127, GoAOLControls()) {}

}  // namespace diascope
