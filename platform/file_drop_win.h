#pragma once
// Files dragged from the file manager onto a window, through the system's
// drag and drop, which Windows' file manager and Wine's both speak (a window
// that only takes WM_DROPFILES gets nothing from Wine's). Paths are UTF-8.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace diascope {

// What the window does as files are dragged over it. Each is called on the
// window's thread, `screen` in screen pixels.
struct FileDropHandlers {
  // Whether files let go here would be taken; it may mark where they would go.
  std::function<bool(POINT screen)> over;
  // The drag left the window, ended or was let go: nothing is marked now.
  std::function<void()> gone;
  // Files let go where `over` took them, in the order the drag gives.
  std::function<void(const std::vector<std::string>& paths, POINT screen)> dropped;
};

// Takes dragged files on `window` for the life of the owner: OLE on the
// calling thread, which must be the window's, and the window's registration.
// End it before the window ends: a registration outlives its window otherwise.
class FileDropTarget {
 public:
  FileDropTarget(HWND window, FileDropHandlers handlers);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  // False when the system refused the registration: drags find nothing here.
  bool Registered() const { return registered_; }

 private:
  class Target;
  HWND window_;
  bool ole_;
  Target* target_;
  bool registered_ = false;
};

}  // namespace diascope
