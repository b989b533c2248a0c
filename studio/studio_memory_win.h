#pragma once
// What the studio remembers between runs, under
// HKEY_CURRENT_USER\Software\Diascope\Studio: the window's place and size and
// the folder last used for pictures, shows and savers, and the shows last
// opened or saved, and how the pictures are shown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/picture_view.h"

namespace diascope {

struct WindowBounds {
  int32_t left, top, width, height;
  bool maximized;
};

struct StudioMemory {
  std::optional<WindowBounds> window;  // none until the window was closed once
  std::string folder;                  // UTF-8; empty: the dialogs' own default
  std::vector<std::string> recent;     // UTF-8 paths, newest first (recent_shows.h)
  PictureView view;
};

// Defaults first, then each stored value that is whole and of a sane size.
StudioMemory LoadStudioMemory();
void SaveStudioMemory(const StudioMemory& memory);
// At once, so that a show opened stays listed whatever ends the studio.
void SaveRecentShows(const std::vector<std::string>& recent);

}  // namespace diascope
