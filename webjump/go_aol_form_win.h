#pragma once
// The Visit Us Online dialog: shows the address to write down before the
// client is started. Its buttons end it through their modal results.
#include "platform/form_win.h"

namespace diascope {

class TGoAOLForm : public Form {
 public:
  enum ControlId : int { Label1 = 100, UrlLbl, Label2, StartAOLBtn, CancelBtn };

  TGoAOLForm();
};

}  // namespace diascope
