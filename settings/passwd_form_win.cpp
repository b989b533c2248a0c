/*
 * Shows a dialog with a single password box and, on OK, replaces the digest in the settings with
 * that of the typed text. The text itself is not put in the settings. Cancel closes the form and
 * leaves the store alone.
 */
#include "settings/passwd_form_win.h"

#include "settings/password_hash.h"

namespace diascope {

namespace {

using K = ControlKind;
using R = ControlRole;
using P = TPasswdForm;

std::vector<ControlSpec> PasswdControls() {
  return {
      {P::Label1, K::Label, "Label1", 16, 14, 265, 13,
       "Enter a new password.  Be sure no one is watching you."},
      {P::Label2, K::Label, "Label2", 16, 44, 49, 13, "Password:"},
      {P::PasswdBox, K::PasswordEdit, "PasswdBox", 72, 40, 201, 21, ""},
      {P::OKBtn, K::Button, "OKBtn", 62, 80, 75, 25, "OK", R::Default},
      {P::CancelBtn, K::Button, "CancelBtn", 158, 80, 75, 25, "Cancel", R::Cancel},
  };
}

}  // namespace

TPasswdForm::TPasswdForm(SettingsStore& store)
    : Form("Change Password", 295, 115, PasswdControls()), store_(store) {}

void TPasswdForm::Click(int id) {
  // Ids of other controls fall through both tests and do nothing.
  if (id == OKBtn) OKBtnClick();
  if (id == CancelBtn) CancelBtnClick();
}

void TPasswdForm::OKBtnClick() {
  // A blank or empty box gives 0: no password.
  store_.Settings().SetPasswordDigest(HashPassword(Text(PasswdBox)));
  // Must follow the setter, or the new digest would miss this save.
  store_.Save();
  Close();
}

void TPasswdForm::CancelBtnClick() { Close(); }

}  // namespace diascope
