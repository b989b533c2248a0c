// Passwords kept in files, for the signing options.
#include <fstream>
#include <stdexcept>

#include "tools/lib/code_signing.h"

namespace diascope {

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the password file");
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace diascope
