#include "tools/lib/code_signing.h"

#include <fstream>
#include <stdexcept>

namespace diascope {

// The signing tool is a Debian package; the Windows build of the packer does
// not sign.
bool SigningAvailable() { return false; }

void SignFile(const std::string&, const std::string&, const std::string&, const std::string&) {
  throw std::runtime_error("signing is not available in this build");
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the password file");
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace diascope
