#include "platform/input_ticks_win.h"

#include <windows.h>

namespace diascope {

namespace {

uint64_t FileTimeValue(const FILETIME& time) {
  return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

uint32_t ProcessStartTick() {
  // https://learn.microsoft.com/windows/win32/api/processthreadsapi/nf-processthreadsapi-getprocesstimes
  // The creation time is a system time; the tick counter has no record of
  // it, so the time since is taken off the present tick.
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  const uint32_t tick = ::GetTickCount();
  ::GetSystemTimeAsFileTime(&now);
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return tick;
  const uint64_t start = FileTimeValue(created), at = FileTimeValue(now);
  if (start > at) return tick;
  return tick - uint32_t((at - start) / 10000);  // 100 ns units to ms
}

bool LastInputTick(uint32_t& tick) {
  // https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getlastinputinfo
  LASTINPUTINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetLastInputInfo(&info)) return false;
  tick = info.dwTime;
  return true;
}

}  // namespace diascope
