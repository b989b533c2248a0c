#pragma once
// The Enter Your Password dialog, run modally over the full-screen saver.
// Result 1: the password matched; 2: Cancel, Esc, closed, or 10 seconds
// without a change of the box.
#include <string>

#include "platform/form_win.h"
#include "settings/saver_settings.h"

namespace diascope {

class TPromptPasswdForm : public Form {
 public:
  enum ControlId : int { Label2 = 100, PasswdBox, OKBtn, CancelBtn };
  static constexpr UINT_PTR kGiveUpTimer = 1;
  static constexpr UINT kGiveUpMs = 10000;

  explicit TPromptPasswdForm(const SaverSettings& settings);

 protected:
  void FormShow() override;
  void FormHide() override { StopTimer(); }
  void Click(int id) override;
  void Change(int id) override;
  bool Timer(UINT_PTR id) override { return WMTimer(id); }

 private:
  void OKBtnClick();
  void PasswdBoxChange();
  bool WMTimer(UINT_PTR id);
  void RestartTimer();
  void StopTimer() { KillTimer(kGiveUpTimer); }

  const SaverSettings& settings_;
  // The box's text when the timer last restarted. OK on a wrong password
  // clears the box with a change notice even when it is already empty; Enter
  // pressed again and again must not keep the prompt open.
  std::string seen_text_;
};

}  // namespace diascope
