/*
 * Reads the program's path from the link /proc/self/exe, giving an empty string on failure.
 */
#include <unistd.h>

#include <vector>

#include "platform/module_path.h"

namespace diascope {

std::string ModuleFileName() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink writes no terminator, so n sets the length.
  return n > 0 ? std::string(buffer.data(), size_t(n)) : std::string();
}

std::string ModuleFileNameUtf8() { return ModuleFileName(); }

}  // namespace diascope
