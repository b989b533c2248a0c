/*
 * Reports show files as unavailable and refuses to load one, throwing for every path.
 */
#include <stdexcept>

#include "tools/lib/show_file.h"

namespace diascope {

bool ShowFilesAvailable() { return false; }

ShowFile LoadShowFile(const std::string& path) {
  throw std::runtime_error(path + ": show files need the native build of diascope-pack");
}

}  // namespace diascope
