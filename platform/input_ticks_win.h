#pragma once
// When the process started and when the system last saw input, both on the
// tick counter's clock (GetTickCount).
#include <cstdint>

namespace diascope {

// The process's creation, so the time the loader took before the program's
// entry counts too; the present tick when the system cannot tell.
uint32_t ProcessStartTick();

// False when the system cannot tell.
bool LastInputTick(uint32_t& tick);

}  // namespace diascope
