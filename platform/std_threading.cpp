/*
 * Puts sleeping, time and threads on the standard library. A launched thread and its handle share
 * an end state: the thread marks it after the body returns, and the handle waits on it.
 */
#include "platform/std_threading.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace diascope {

void StdSleeper::Sleep(int32_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t StdSleeper::NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so differences between two
  // readings are real durations.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t SystemClock::TimeOfDayMs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

namespace {

// Shared by the handle and the thread, so either may go first.
struct EndState {
  std::mutex mutex;
  std::condition_variable ended_cv;
  bool ended = false;
};

class StdThreadHandle : public ThreadHandle {
 public:
  StdThreadHandle(std::thread thread, std::shared_ptr<EndState> state)
      : thread_(std::move(thread)), state_(std::move(state)) {}
  StdThreadHandle(const StdThreadHandle&) = delete;
  StdThreadHandle& operator=(const StdThreadHandle&) = delete;

  ~StdThreadHandle() override {
    // A std::thread destroyed while joinable terminates the program, so it is joined or detached
    // here. The join is short, as the body has already returned.
    if (WaitFor(0)) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  bool WaitFor(int32_t milliseconds) override {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate covers a thread that ended before the wait began, and spurious wake-ups. A
    // negative time counts as 0, a mere poll.
    return state_->ended_cv.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                                     [&] { return state_->ended; });
  }

 private:
  std::thread thread_;
  std::shared_ptr<EndState> state_;
};

}  // namespace

std::unique_ptr<ThreadHandle> StdThreadLauncher::Start(std::function<void()> body) {
  auto state = std::make_shared<EndState>();
  try {
    // The thread holds its own reference to the state, which therefore outlives a handle destroyed
    // early.
    std::thread thread([state, body = std::move(body)] {
      body();
      std::lock_guard<std::mutex> lock(state->mutex);
      state->ended = true;
      state->ended_cv.notify_all();
    });
    return std::make_unique<StdThreadHandle>(std::move(thread), state);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace diascope
