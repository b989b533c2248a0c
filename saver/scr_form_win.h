#pragma once
// The saver window: full screen over everything, or the slide show inside the
// Display control panel's preview area. It starts and stops the animation
// thread and decides which input ends the saver.
//
//   created --show--> shown --start--> running --input--> [prompt] --> closing
//                                          ^                    |
//                                          +---- cancelled -----+
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/form_win.h"
#include "platform/area_canvas.h"
#include "platform/gdi_canvas_win.h"
#include "platform/win_threading_win.h"
#include "platform/text_raster_win.h"
#include "saver/animation_engine.h"
#include "saver/overlaid_slide_source.h"
#include "saver/d3d_frame_screen_win.h"
#include "saver/fallback_frames.h"
#include "saver/frame_screen.h"
#include "saver/display_timing_win.h"
#include "saver/monitor_slide_source.h"
#include "saver/shared_frames.h"
#include "saver/show_lockstep.h"
#include "saver/slide_show_source.h"
#include "saver/window_ways.h"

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
  // Whether the system saw input after the program started: the start
  // message takes it as an exit attempt.
  bool InputWhileStarting();
  bool PasswordNeeded();
  bool ConfirmExit();
  void CloseSaver();
  void TryExit();
  void WatchPreviewArea();
  void StartAnimation();
  void StopAnimation();
  bool AnimationRunning();
  void TakeForeground();
  void EraseOutsideShow(HDC dc);
  // Puts every smooth show's last frame on the screen again.
  void RepaintShows();
  // Puts show `index`'s newest frame on the screen, as its thread asked.
  void PutShowFrame(size_t index);
  // Covers every monitor of the present layout and gives each its show.
  void LayOutMonitors();
  // After a change of the monitors: the new layout, with its shows playing
  // when the old ones were.
  void FollowDisplayChange();
  // One show in `area` (client coordinates; empty: the whole window) over
  // `source`, which the show owns when given as `own_source`.
  void AddShow(const RECT& area, const SlideShowSource& source, ShowRole role,
               std::unique_ptr<SlideShowSource> own_source = nullptr);
  void ClearShows();
  // The card's frames for a show in `area`, on the window's one swap chain
  // with the layout's other shows, each way giving way to the next
  // when it fails, software frames on `canvas` last; or none (software frames
  // from the start). The trace says which and why.
  std::unique_ptr<FallbackFrames> CardFrames(const RECT& area, const SlideShowSource& source, Canvas& canvas,
                                             const std::function<void()>& put_elsewhere, int64_t refresh_ns);

  uint32_t ShowTime = 0;
  POINT MouseOrigin{0, 0};
  uint8_t InDialog = 0;
  bool pointer_hidden_ = false;
  HWND preview_area_ = nullptr;
  // The monitors' rectangles in client coordinates, in DisplayMonitors'
  // order; empty in the preview.
  std::vector<RECT> monitors_;
  // The layout changed while a dialog ran over the saver; followed after it.
  bool display_changed_ = false;
  // The start message's marker while it is on its way; 0 when none is, so a
  // WM_USER from anywhere else starts nothing.
  uintptr_t start_marker_ = 0;

  // One slide show and what it draws with: each has a canvas of its own, as
  // a canvas is not shared between threads.
  struct Show {
    RECT area{0, 0, 0, 0};  // client coordinates; empty: the whole window
    std::unique_ptr<SlideShowSource> own_source;
    std::unique_ptr<GdiCanvas> canvas;
    std::unique_ptr<AreaCanvas> area_canvas;
    std::unique_ptr<DisplayFrameWait> frame_wait;  // used by the show's thread only
    FramePacing pacing;
    std::unique_ptr<FallbackFrames> frames;  // the card's; none: software frames on the canvas
    std::unique_ptr<AnimationEngine> engine;  // last: it goes first, waiting for its thread
  };

  ProgramSlideSource source_;
  GdiTextRaster text_raster_;  // stateless; the shows' threads share it
  WinThreadLauncher threads_;
  WinSleeper sleeper_;
  WinClock clock_;
  PerformanceClock frame_clock_;
  // Set once a show has presented through a flip-model swap chain on the
  // window: GDI drawing on it shows no more. Outlives the shows.
  std::atomic<bool> swap_chain_presented_{false};
  // Shared by the shows; declared before them so they go after them.
  std::unique_ptr<SharedFrames> frames_;
  std::unique_ptr<ShowLockstep> lockstep_;
  std::unique_ptr<SlideDeck> deck_;
  // The card's ways shared by the layout's shows; made by the first that tries the card.
  std::unique_ptr<WindowWays> card_ways_;
  std::vector<std::unique_ptr<Show>> shows_;
};

}  // namespace diascope
