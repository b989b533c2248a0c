/*
 * Lays out the configuration dialog and carries values between its controls and the settings
 * store. Showing the form fills the two lists and then sets each control from the store. Changes
 * made in the controls stay there until OK copies them all to the settings and saves; Cancel just
 * closes. Reset goes the other way, changing the store first and reloading the controls from it.
 */
#include "settings/conf_form_win.h"

#include "settings/effect_choices.h"

namespace diascope {

namespace {

// One entry a line, and the line's position is the stored scaling value, so Stretch to Fit is 3.
// Reordering the lines would change what saved settings mean.
constexpr char kScalingEntries[] =
    "1:1, Centered\n1:1, Random Position\nScale to Fit\nStretch to Fit";

using K = ControlKind;
using R = ControlRole;
using C = TConfForm;

std::vector<ControlSpec> ConfControls() {
  return {
      {C::Label8, K::Label, "Label8", 8, 16, 80, 13, "Transition Effect:"},
      {C::TransEffectCb, K::DropDownList, "TransEffectCb", 96, 13, 145, 21, "", R::None, 0, 7, 13},
      {C::Label9, K::Label, "Label9", 8, 44, 70, 13, "Image Scaling:"},
      {C::ImageScalingCb, K::DropDownList, "ImageScalingCb", 96, 41, 145, 21, "", R::None, 0, 4,
       13},
      {C::Label17, K::Label, "Label17", 8, 70, 66, 13, "Display Order:"},
      {C::DisplayOrderSeqRadio, K::RadioButton, "DisplayOrderSeqRadio", 96, 70, 73, 17,
       "sequential"},
      {C::DisplayOrderRndRadio, K::RadioButton, "DisplayOrderRndRadio", 176, 70, 65, 17, "random"},
      {C::Label1, K::Label, "Label1", 266, 16, 75, 13, "Transition Time:"},
      {C::Label3, K::Label, "Label3", 346, 16, 26, 13, "0 sec"},
      {C::TransTimeTrack, K::TrackBar, "TransTimeTrack", 376, 10, 150, 33, ""},
      {C::Label4, K::Label, "Label4", 528, 16, 26, 13, "5 sec"},
      {C::Label2, K::Label, "Label2", 266, 56, 64, 13, "Sustain Time:"},
      {C::Label6, K::Label, "Label6", 346, 56, 26, 13, "1 sec"},
      {C::SustainTimeTrack, K::TrackBar, "SustainTimeTrack", 376, 50, 150, 33, ""},
      {C::Label7, K::Label, "Label7", 528, 56, 32, 13, "60 sec"},
      {C::OKBtn, K::Button, "OKBtn", 148, 103, 75, 25, "OK", R::Default},
      {C::ResetBtn, K::Button, "ResetBtn", 247, 103, 75, 25, "Reset"},
      {C::CancelBtn, K::Button, "CancelBtn", 346, 103, 75, 25, "Cancel", R::Cancel},
  };
}

}  // namespace

TConfForm::TConfForm(SettingsStore& store, Motion motion)
    : Form("Configuration", 570, 137, ConfControls()), store_(store), motion_(motion) {}

void TConfForm::FormCreate() {
  // Transition time counts in tenths of a second, so 50 is the 5 seconds of the label; sustain
  // time counts in whole seconds from 1 to 60.
  SetTrackRange(TransTimeTrack, 0, 50, 10, 10);
  SetTrackRange(SustainTimeTrack, 1, 60, 10, 10);
}

void TConfForm::FormShow() {
  // Entry index = the value stored in the record.
  SetListEntries(TransEffectCb, EffectEntries(motion_));
  SetListEntries(ImageScalingCb, kScalingEntries);
  // Comes after the lists are filled, because it selects their entries by index.
  ShowSettings();
}

void TConfForm::ShowSettings() {
  const SaverSettings& s = store_.Settings();
  SetListIndex(TransEffectCb, s.Effect());
  SetListIndex(ImageScalingCb, s.Scaling());
  // Any order other than 0 shows as random, and OK then stores it as 1.
  SetChecked(s.Order() == 0 ? DisplayOrderSeqRadio : DisplayOrderRndRadio, true);
  SetTrackPosition(TransTimeTrack, s.TransitionTime());
  SetTrackPosition(SustainTimeTrack, s.SustainTime());
}

void TConfForm::Click(int id) {
  switch (id) {
    case OKBtn:
      OKBtnClick();
      break;
    case ResetBtn:
      ResetBtnClick();
      break;
    case CancelBtn:
      CancelBtnClick();
      break;
    default:
      break;
  }
}

void TConfForm::OKBtnClick() {
  // A reference into the store: the setters below change the settings that Save, which takes no
  // arguments, then works on.
  SaverSettings& s = store_.Settings();
  // No selection is index -1, kept as 255 in the byte field.
  s.SetEffect(uint8_t(ListIndex(TransEffectCb)));
  s.SetScaling(uint8_t(ListIndex(ImageScalingCb)));
  s.SetOrder(Checked(DisplayOrderRndRadio) ? 1 : 0);
  s.SetTransitionTime(TrackPosition(TransTimeTrack));
  s.SetSustainTime(TrackPosition(SustainTimeTrack));
  store_.Save();
  Close();
}

void TConfForm::ResetBtnClick() {
  // Takes effect on the store at once, without waiting for OK, and Cancel afterwards does not undo
  // it.
  store_.Reset(false);
  ShowSettings();
}

void TConfForm::CancelBtnClick() { Close(); }

}  // namespace diascope
