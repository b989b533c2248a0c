#pragma once
// The hourglass for the whole program while a slow call runs. The busy state
// is process-wide: every form shows the hourglass while it lasts, whatever
// pointer it would choose itself, and when the last owner goes the window
// under the pointer chooses again (a hidden pointer stays hidden).
namespace diascope {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // True while any BusyCursor lives.
  static bool Active();
};

}  // namespace diascope
