#include "platform/long_path.h"

namespace diascope {

// POSIX file systems have no short names.
std::string LongPathName(const std::string& path) { return path; }

}  // namespace diascope
