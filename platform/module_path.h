#pragma once
#include <string>

namespace diascope {

// The running program's own full file path.
std::string ModuleFileName();

}  // namespace diascope
