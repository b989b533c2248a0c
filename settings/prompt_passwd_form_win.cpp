/*
 * Asks for the password and ends with a modal result: OK when the digest of the text matches the
 * stored one, Cancel from the button or when the timer runs out. A wrong entry empties the box and
 * keeps the dialog open.
 */
#include "settings/prompt_passwd_form_win.h"

#include <utility>

#include "settings/password_hash.h"

namespace diascope {

namespace {

using K = ControlKind;
using R = ControlRole;
using P = TPromptPasswdForm;

std::vector<ControlSpec> PromptControls() {
  return {
      {P::Label2, K::Label, "Label2", 16, 20, 49, 13, "Password:"},
      {P::PasswdBox, K::PasswordEdit, "PasswdBox", 72, 16, 201, 21, ""},
      {P::OKBtn, K::Button, "OKBtn", 63, 56, 75, 25, "OK", R::Default},
      {P::CancelBtn, K::Button, "CancelBtn", 159, 56, 75, 25, "Cancel", R::Cancel,
       kModalResultCancel},
  };
}

}  // namespace

TPromptPasswdForm::TPromptPasswdForm(const SaverSettings& settings)
    : Form("Enter Your Password", 297, 91, PromptControls()), settings_(settings) {}

void TPromptPasswdForm::Click(int id) {
  // Cancel needs no case: its entry in PromptControls carries the modal result.
  if (id == OKBtn) OKBtnClick();
}

void TPromptPasswdForm::FormShow() {
  seen_text_ = Text(PasswdBox);
  RestartTimer();
}

void TPromptPasswdForm::Change(int id) {
  if (id == PasswdBox) PasswdBoxChange();
}

void TPromptPasswdForm::PasswdBoxChange() {
  std::string text = Text(PasswdBox);
  if (text == seen_text_) return;
  seen_text_ = std::move(text);
  RestartTimer();
}

void TPromptPasswdForm::OKBtnClick() {
  if (HashPassword(Text(PasswdBox)) == settings_.PasswordDigest()) {
    SetModalResult(kModalResultOk);
    return;
  }
  // Clearing a wrong text counts as a change and restarts the timer; a box already empty does not.
  SetText(PasswdBox, "");
  Focus(PasswdBox);
}

// https://learn.microsoft.com/windows/win32/winmsg/wm-timer
bool TPromptPasswdForm::WMTimer(UINT_PTR id) {
  if (id != kGiveUpTimer) return false;
  SetModalResult(kModalResultCancel);
  return true;
}

void TPromptPasswdForm::RestartTimer() {
  // Stopping the old timer first gives the full 10 seconds from now.
  KillTimer(kGiveUpTimer);
  StartTimer(kGiveUpTimer, kGiveUpMs);
}

}  // namespace diascope
