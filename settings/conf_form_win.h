#pragma once
// The Configuration dialog: effect, scaling, order and the two times.
#include "payload/show_options_block.h"
#include "platform/form_win.h"
#include "settings/settings_store.h"

namespace diascope {

class TConfForm : public Form {
 public:
  enum ControlId : int {
    Label8 = 100,
    TransEffectCb,
    Label9,
    ImageScalingCb,
    Label17,
    DisplayOrderSeqRadio,
    DisplayOrderRndRadio,
    Label1,
    Label3,
    TransTimeTrack,
    Label4,
    Label2,
    Label6,
    SustainTimeTrack,
    Label7,
    OKBtn,
    ResetBtn,
    CancelBtn,
  };

  // A smooth show's list offers the effects only smooth motion draws too.
  TConfForm(SettingsStore& store, Motion motion);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void Click(int id) override;

 private:
  void ShowSettings();
  void OKBtnClick();
  void ResetBtnClick();
  void CancelBtnClick();

  SettingsStore& store_;
  Motion motion_;
};

}  // namespace diascope
