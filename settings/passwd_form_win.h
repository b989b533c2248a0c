#pragma once
// The Change Password dialog: stores the digest of a new password.
#include "platform/form_win.h"
#include "settings/settings_store.h"

namespace diascope {

class TPasswdForm : public Form {
 public:
  enum ControlId : int { Label1 = 100, Label2, PasswdBox, OKBtn, CancelBtn };

  explicit TPasswdForm(SettingsStore& store);

 protected:
  void Click(int id) override;

 private:
  void OKBtnClick();
  void CancelBtnClick();

  SettingsStore& store_;
};

}  // namespace diascope
