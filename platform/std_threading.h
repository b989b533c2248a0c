#pragma once
// The threading interfaces over the C++ standard library.
#include "platform/threading.h"

namespace diascope {

class StdSleeper : public Sleeper {
 public:
  void Sleep(int32_t milliseconds) override;
  int64_t NowMs() override;
};

class SystemClock : public Clock {
 public:
  uint64_t TimeOfDayMs() override;
};

class StdThreadLauncher : public ThreadLauncher {
 public:
  std::unique_ptr<ThreadHandle> Start(std::function<void()> body) override;
};

}  // namespace diascope
