// Any name typed into the installer, and any Windows directory: a name the
// rules accept becomes exactly one file in exactly that directory; a refused
// one always says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/saver_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  // Up to the first NUL the directory, the rest the typed name.
  const std::string all(reinterpret_cast<const char*>(input), size);
  const size_t split = all.find('\0');
  const std::string directory = split == std::string::npos ? "C:\\WINDOWS" : all.substr(0, split);
  const std::string typed = split == std::string::npos ? all : all.substr(split + 1);
  if (directory.empty()) return 0;  // the installer stops with its own message first

  const std::string name = diascope::TrimSaverName(typed);
  if (!name.empty() && (uint8_t(name.front()) <= 32 || uint8_t(name.back()) <= 32)) std::abort();
  if (diascope::TrimSaverName(name) != name) std::abort();

  std::string message;
  const bool refused = diascope::ValidateSaverName(name, message);
  if (refused == message.empty()) std::abort();
  if (refused) return 0;
  if (name.empty() || name.size() > diascope::kMaxSaverNameLength) std::abort();
  for (char c : name) {
    // No path separators or reserved characters reach the file system.
    if (c == '\\' || c == '/' || c == ':' || uint8_t(c) < 32) std::abort();
  }
  const std::string path = diascope::JoinSaverPath(directory, name);
  const std::string tail = "\\" + name + ".scr";
  if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0) std::abort();
  const std::string head = path.substr(0, path.size() - tail.size());
  // The directory as given, without a doubled separator.
  if (head + "\\" != directory && head != directory) std::abort();
  return 0;
}
