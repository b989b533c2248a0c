#include "platform/win_threading_win.h"

#include <windows.h>

namespace diascope {

namespace {

// Owner of one kernel handle.
class HandleOwner {
 public:
  explicit HandleOwner(HANDLE handle) : handle_(handle) {}
  ~HandleOwner() {
    if (handle_) ::CloseHandle(handle_);
  }
  HandleOwner(const HandleOwner&) = delete;
  HandleOwner& operator=(const HandleOwner&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

class WinThreadHandle : public ThreadHandle {
 public:
  explicit WinThreadHandle(HANDLE thread) : thread_(thread) {}

  bool WaitFor(int32_t milliseconds) override {
    return ::WaitForSingleObject(thread_.Get(), DWORD(milliseconds < 0 ? 0 : milliseconds)) == WAIT_OBJECT_0;
  }

 private:
  HandleOwner thread_;
};

// The thread's one parameter is its body, which the thread owns from here on.
DWORD WINAPI RunBody(LPVOID parameter) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
  (*body)();
  return 0;
}

}  // namespace

void WinSleeper::Sleep(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-msgwaitformultipleobjectsex
  // A message wait, not Sleep: a host that shows window surfaces only when a
  // thread of the program waits for messages then shows what this thread drew.
  // The drawing thread has no windows, so nothing ends the wait early.
  ::MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(milliseconds), QS_ALLINPUT, 0);
}

int64_t WinSleeper::NowMs() { return int64_t(::GetTickCount64()); }

uint64_t WinClock::TimeOfDayMs() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  // 100-ns units since 1601.
  return ((uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime) / 10000;
}

std::unique_ptr<ThreadHandle> WinThreadLauncher::Start(std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  HANDLE thread = ::CreateThread(nullptr, kAnimationStackRequest, RunBody, owned.get(), 0, nullptr);
  if (!thread) return nullptr;
  owned.release();  // the thread deletes it
  return std::make_unique<WinThreadHandle>(thread);
}

}  // namespace diascope
