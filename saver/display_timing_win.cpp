#include "saver/display_timing_win.h"

#include <algorithm>

namespace diascope {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kDefaultRefreshNs = kNsPerSecond / 60;
// https://learn.microsoft.com/windows/win32/api/synchapi/nf-synchapi-createwaitabletimerexw
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

}  // namespace

PerformanceClock::PerformanceClock() {
  LARGE_INTEGER frequency{};
  if (::QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) frequency_ = frequency.QuadPart;
}

int64_t PerformanceClock::NowNs() {
  LARGE_INTEGER count{};
  ::QueryPerformanceCounter(&count);
  const int64_t seconds = count.QuadPart / frequency_;
  const int64_t rest = count.QuadPart % frequency_;
  return seconds * kNsPerSecond + rest * kNsPerSecond / frequency_;
}

DisplayFrameWait::DisplayFrameWait(FrameClock& clock, int64_t refresh_ns)
    : clock_(clock), refresh_ns_(std::max<int64_t>(refresh_ns, 1)) {
  // Systems before the high-resolution timer refuse the flag; a plain timer
  // still waits, at the system's tick.
  timer_ = ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (!timer_) timer_ = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  flush_ = dwm_.ProcAs<FlushCall>("DwmFlush");
}

DisplayFrameWait::~DisplayFrameWait() {
  if (timer_) ::CloseHandle(timer_);
}

void DisplayFrameWait::SleepFor(int64_t ns) {
  if (ns <= 0) return;
  if (timer_) {
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<int64_t>(ns / 100, 1);  // relative, in 100 ns
    if (::SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      ::WaitForSingleObject(timer_, INFINITE);
      return;
    }
  }
  ::Sleep(DWORD(std::max<int64_t>(ns / 1'000'000, 1)));
}

bool DisplayFrameWait::FlushPaces() {
  if (flush_checked_ != 0) return flush_checked_ > 0;
  flush_checked_ = -1;
  if (!flush_) return false;
  // Three flushes in a row take about three refreshes where they wait.
  const int64_t began = clock_.NowNs();
  for (int k = 0; k < 3; ++k) {
    if (FAILED(flush_())) return false;
  }
  if (clock_.NowNs() - began >= refresh_ns_ * 3 / 2) flush_checked_ = 1;
  return flush_checked_ > 0;
}

void DisplayFrameWait::WaitUntil(int64_t at_ns) {
  const int64_t left = at_ns - clock_.NowNs();
  if (left <= 0) return;
  if (left <= refresh_ns_ + refresh_ns_ / 2 && FlushPaces()) {
    // Within a refresh or so of its moment, the frame waits for the next
    // composition.
    if (left > refresh_ns_) SleepFor(left - refresh_ns_);
    flush_();
    return;
  }
  SleepFor(left);
}

int64_t RefreshIntervalNs(const RECT& area) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-enumdisplaysettingsa
  const HMONITOR monitor = ::MonitorFromRect(&area, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFOEXA info{};
  info.cbSize = sizeof(info);
  if (!monitor || !::GetMonitorInfoA(monitor, &info)) return kDefaultRefreshNs;
  DEVMODEA mode{};
  mode.dmSize = sizeof(mode);
  if (!::EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return kDefaultRefreshNs;
  // 0 and 1 stand for the hardware's default rate.
  if (mode.dmDisplayFrequency <= 1) return kDefaultRefreshNs;
  return kNsPerSecond / int64_t(mode.dmDisplayFrequency);
}

}  // namespace diascope
