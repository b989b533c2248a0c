#pragma once
// Threads, sleeps and the clock behind small interfaces, so the slide show's
// timing logic runs natively with real threads or with a scripted sleeper.
#include <cstdint>
#include <functional>
#include <memory>

namespace diascope {

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Plain sleep; does nothing for 0 or less.
  virtual void Sleep(int32_t milliseconds) = 0;
  // A steady count of milliseconds on the same time line as the sleeps.
  virtual int64_t NowMs() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of the time of day; only used to seed generators.
  virtual uint64_t TimeOfDayMs() = 0;
};

// A started thread. Destroying the handle releases it; the thread runs on.
class ThreadHandle {
 public:
  virtual ~ThreadHandle() = default;
  // Waits until the thread has ended or the time has passed; true if it ended.
  virtual bool WaitFor(int32_t milliseconds) = 0;
};

class ThreadLauncher {
 public:
  virtual ~ThreadLauncher() = default;
  // Starts body on a new thread at once; null when no thread could be created.
  // body must not throw.
  virtual std::unique_ptr<ThreadHandle> Start(std::function<void()> body) = 0;
};

}  // namespace diascope
