/*
 * Asks the system for a path's long form, enlarging the buffer once when MAX_PATH is not enough.
 */
#include <windows.h>

#include <vector>

#include "platform/long_path.h"

namespace diascope {

// https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getlongpathnamea
std::string LongPathName(const std::string& path) {
  std::vector<char> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = ::GetLongPathNameA(path.c_str(), buffer.data(), DWORD(buffer.size()));
    if (n == 0) return path;
    // On success n leaves the terminator out, so it is below the buffer's size.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(n);  // n is the size needed, terminator included
  }
  return path;
}

}  // namespace diascope
