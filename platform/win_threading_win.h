#pragma once
// The threading interfaces over Win32: CreateThread, Sleep and the system time.
#include "platform/threading.h"

namespace diascope {

// The animation thread asks for a 1024-byte stack. Windows takes that as the
// initial commit, rounded up to a page; the reserve stays the program's default,
// which the JPEG decoder needs.
constexpr unsigned kAnimationStackRequest = 1024;

class WinSleeper : public Sleeper {
 public:
  void Sleep(int32_t milliseconds) override;
  int64_t NowMs() override;
};

class WinClock : public Clock {
 public:
  uint64_t TimeOfDayMs() override;
};

class WinThreadLauncher : public ThreadLauncher {
 public:
  // Default security, the small stack request, no creation flags: runs at once.
  std::unique_ptr<ThreadHandle> Start(std::function<void()> body) override;
};

}  // namespace diascope
