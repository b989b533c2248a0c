/*
 * Keeps the studio's window bounds, last folder, picture view and recent shows as binary values
 * under one registry key. Loading checks each value by itself, so a missing or malformed one
 * leaves its own field as StudioMemory starts it and the rest still load. The recent list has its
 * own save function: SaveStudioMemory does not write memory.recent, so a changed list must go
 * through SaveRecentShows.
 */
#include "studio/studio_memory_win.h"

#include <cstring>
#include <vector>

#include <windows.h>

#include "platform/registry_win.h"
#include "studio/recent_shows.h"
#include "tools/lib/code_page.h"

namespace diascope {

namespace {

constexpr char kKey[] = "Software\\Diascope\\Studio";
constexpr char kWindowValue[] = "Window";
constexpr char kFolderValue[] = "Folder";
constexpr char kRecentValue[] = "Recent";
constexpr char kViewValue[] = "Pictures";
constexpr int32_t kLargestSide = 32768;
constexpr uint32_t kLongestFolder = 32768;

// The folder is kept as UTF-8; one an earlier studio kept in the system's
// ANSI code page is read as that.
std::string StoredFolder(const std::string& bytes) {
  // Plain ASCII reads the same either way; ANSI bytes that happen to form valid UTF-8 are taken as
  // UTF-8.
  return IsUtf8(bytes) ? bytes : code_page_side::DecodeToUtf8(bytes, CP_ACP);
}

}  // namespace

StudioMemory LoadStudioMemory() {
  StudioMemory memory;
  WindowsRegistry registry;
  int32_t bounds[5] = {};
  const RegistryRead window =
      registry.ReadValue(kKey, kWindowValue, reinterpret_cast<uint8_t*>(bounds), sizeof(bounds));
  // The size must be exactly five 32-bit integers, 20 bytes. Width and height must lie in 1 to
  // 32768, so a width of 0 or 40000 drops the whole window; left and top may be negative, as on a
  // monitor left of the primary one.
  if (window.succeeded && window.type == kRegBinary && window.size == sizeof(bounds) && bounds[2] > 0 &&
      bounds[3] > 0 && bounds[2] <= kLargestSide && bounds[3] <= kLargestSide) {
    memory.window = WindowBounds{bounds[0], bounds[1], bounds[2], bounds[3], bounds[4] != 0};
  }
  std::vector<uint8_t> folder(kLongestFolder);
  const RegistryRead read = registry.ReadValue(kKey, kFolderValue, folder.data(), uint32_t(folder.size()));
  if (read.succeeded && read.type == kRegBinary && read.size <= folder.size()) {
    memory.folder.assign(reinterpret_cast<const char*>(folder.data()), read.size);
    // A stored folder never holds a zero byte; one that does is not whole.
    if (memory.folder.find('\0') != std::string::npos) memory.folder.clear();
    memory.folder = StoredFolder(memory.folder);
  }
  std::vector<uint8_t> recent(kLongestFolder * kRecentShows);
  const RegistryRead listed = registry.ReadValue(kKey, kRecentValue, recent.data(), uint32_t(recent.size()));
  if (listed.succeeded && listed.type == kRegBinary && listed.size <= recent.size()) {
    const std::string stored(reinterpret_cast<const char*>(recent.data()), listed.size);
    // Unlike the folder, a list that is not UTF-8 is dropped whole, with no ANSI reading.
    if (IsUtf8(stored) && stored.find('\0') == std::string::npos) memory.recent = ParseRecentShows(stored);
  }
  char view[32] = {};
  const RegistryRead shown = registry.ReadValue(kKey, kViewValue, reinterpret_cast<uint8_t*>(view), sizeof view);
  if (shown.succeeded && shown.type == kRegBinary && shown.size <= sizeof view) {
    memory.view = ParsePictureView(std::string(view, shown.size));
  }
  return memory;
}

void SaveStudioMemory(const StudioMemory& memory) {
  WindowsRegistry registry;
  // Without bounds to save, those already stored stay.
  if (memory.window) {
    const WindowBounds& b = *memory.window;
    // The order must match the indexes LoadStudioMemory reads.
    const int32_t bounds[5] = {b.left, b.top, b.width, b.height, b.maximized ? 1 : 0};
    registry.WriteBinary(kKey, kWindowValue, reinterpret_cast<const uint8_t*>(bounds), sizeof(bounds));
  }
  // Written without a terminator: the value's size marks the end, and a zero byte would make the
  // next load clear the folder.
  registry.WriteBinary(kKey, kFolderValue, reinterpret_cast<const uint8_t*>(memory.folder.data()),
                       uint32_t(memory.folder.size()));
  const std::string view = StorePictureView(memory.view);
  registry.WriteBinary(kKey, kViewValue, reinterpret_cast<const uint8_t*>(view.data()), uint32_t(view.size()));
}

void SaveRecentShows(const std::vector<std::string>& recent) {
  const std::string stored = StoreRecentShows(recent);
  WindowsRegistry().WriteBinary(kKey, kRecentValue, reinterpret_cast<const uint8_t*>(stored.data()),
                                uint32_t(stored.size()));
}

}  // namespace diascope
