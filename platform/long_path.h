#pragma once
#include <string>

namespace diascope {

// The long form of a file path (8.3 names expanded), or the path as given when
// the system cannot expand it. Windows may start a screen saver by its short
// path while its Configuration dialog was started by the long one; both must
// find the same settings.
std::string LongPathName(const std::string& path);

}  // namespace diascope
