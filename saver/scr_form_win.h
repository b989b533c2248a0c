#pragma once
// The saver window: full screen over everything, or the slide show inside the
// Display control panel's preview area. It starts and stops the animation
// thread and decides which input ends the saver.
//
//   created --show--> shown --start--> running --input--> [prompt] --> closing
//                                          ^                    |
//                                          +---- cancelled -----+
#include <windows.h>

#include <cstdint>
#include <memory>

#include "platform/form_win.h"
#include "platform/area_canvas.h"
#include "platform/gdi_canvas_win.h"
#include "platform/win_threading_win.h"
#include "saver/animation_engine.h"
#include "saver/slide_show_source.h"

namespace diascope {

// 1 only in the full-screen run; set by start-up before the saver window is
// first shown and never changed afterwards.
extern uint8_t FullScreenMode;

// The show's view of the process-wide slides, settings and screen.
class ProgramSlideSource : public SlideShowSource {
 public:
  int32_t SlideCount() const override;
  Picture& Slide(int32_t number) const override;
  ShowSettings Settings() const override;
  Size ScreenSize() const override;
  bool FullScreen() const override { return FullScreenMode != 0; }
};

bool IsWindowsNT();

class TScrForm : public Form {
 public:
  TScrForm();
  ~TScrForm() override;

  // Start-up's preparation for each mode, after Create().
  void PrepareFullScreen();
  // False when the window could not be put into `area`; the run must then end,
  // as a child window without its parent shows nowhere and takes no input.
  bool PrepareInPreviewArea(HWND area);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormHide() override;
  bool Message(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  void FormKeyDown(uint16_t key);
  void FormMouseDown();
  void FormMouseMove(int x, int y);
  void ActivationLost();
  void TakeMouseOrigin();
  bool PasswordNeeded();
  bool ConfirmExit();
  void CloseSaver();
  void TryExit();
  void WatchPreviewArea();
  void StopAnimation();
  void TakeForeground();
  void EraseOutsideShow(HDC dc);

  uint32_t ShowTime = 0;
  POINT MouseOrigin{0, 0};
  uint8_t InDialog = 0;
  bool pointer_hidden_ = false;
  HWND preview_area_ = nullptr;
  // The part of the client area the show draws on, in client coordinates;
  // empty: all of it.
  RECT show_area_{0, 0, 0, 0};
  // The start message's marker while it is on its way; 0 when none is, so a
  // WM_USER from anywhere else starts nothing.
  uintptr_t start_marker_ = 0;

  ProgramSlideSource source_;
  WinThreadLauncher threads_;
  WinSleeper sleeper_;
  WinClock clock_;
  std::unique_ptr<GdiCanvas> canvas_;
  std::unique_ptr<AreaCanvas> show_canvas_;  // the primary monitor's part of canvas_
  std::unique_ptr<AnimationEngine> engine_;
};

}  // namespace diascope
