#pragma once
// The display's time for smooth frames: a high-resolution clock, the wait for
// a frame's moment, and a monitor's refresh interval.
#include <windows.h>

#include <cstdint>

#include "platform/system_library_win.h"
#include "saver/frame_pacer.h"

namespace diascope {

// The performance counter in nanoseconds.
class PerformanceClock : public FrameClock {
 public:
  PerformanceClock();
  int64_t NowNs() override;

 private:
  int64_t frequency_ = 1;
};

// Waits on a high-resolution timer; where the desktop is composed and the
// compositor's flush really waits for its next frame, the last stretch of
// each wait is that flush, so frames meet the compositor's own pace. Used
// by one thread.
class DisplayFrameWait : public FrameWait {
 public:
  DisplayFrameWait(FrameClock& clock, int64_t refresh_ns);
  ~DisplayFrameWait() override;
  DisplayFrameWait(const DisplayFrameWait&) = delete;
  DisplayFrameWait& operator=(const DisplayFrameWait&) = delete;

  void WaitUntil(int64_t at_ns) override;

 private:
  using FlushCall = HRESULT(WINAPI*)();
  void SleepFor(int64_t ns);
  // Decided at the first wait, on the thread that waits: under a compositor
  // that returns at once the flush would spin.
  bool FlushPaces();

  FrameClock& clock_;
  const int64_t refresh_ns_;
  HANDLE timer_ = nullptr;
  SystemLibrary dwm_{"dwmapi.dll"};
  FlushCall flush_ = nullptr;
  int flush_checked_ = 0;  // 0 not yet, 1 paces, -1 does not
};

// The refresh interval of the monitor that holds most of `area` (screen
// coordinates); 60 Hz when the system reports none.
int64_t RefreshIntervalNs(const RECT& area);

}  // namespace diascope
