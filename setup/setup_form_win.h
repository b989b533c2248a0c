#pragma once
// The installer's dialog: the title picture, the name box and the Install,
// Uninstall and Cancel buttons, fitted around the picture and centred.
#include <string>

#include "platform/form_win.h"
#include "platform/picture.h"
#include "setup/setup_layout.h"

namespace diascope {

class TSetupForm : public Form {
 public:
  enum ControlId : int { TitleImage = 100, NameLbl, NameBox, InstallBtn, UninstallBtn, CancelBtn };

  // title: may be null; it must outlive the form's creation.
  TSetupForm(Picture* title, std::string saver_name);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void Click(int id) override;

 private:
  // setup/install_win.cpp
  void InstallBtnClick();
  void UninstallBtnClick();
  // After No or when the account has no folder of its own: false, nothing done.
  bool InstallForThisAccount(const std::string& trimmed_name);
  // After a successful copy to `target`: its settings value goes, the control
  // panel is offered, the dialog closes.
  void Installed(const std::string& trimmed_name, const std::string& target);
  void CancelBtnClick() { Close(); }

  void Place(int id, const Bounds& bounds);

  Picture* title_;
  std::string saver_name_;
};

}  // namespace diascope
