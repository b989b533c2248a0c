#pragma once
// The hourglass for the whole application while a slow call runs; the
// default cursor comes back when the owner goes, on every path.
#include <windows.h>

namespace diascope {

class BusyCursor {
 public:
  BusyCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
  ~BusyCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace diascope
