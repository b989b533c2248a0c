#pragma once
// The monitors of the desktop, as the system lays them out.
#include <windows.h>

#include <vector>

namespace diascope {

// Each monitor's rectangle in screen coordinates (which may be negative left
// of or above the primary), the primary first, then the others from left to
// right and top to bottom; empty when the system tells none.
std::vector<RECT> DisplayMonitors();

}  // namespace diascope
