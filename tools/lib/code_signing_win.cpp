#include "tools/lib/code_signing.h"

#include <stdexcept>

namespace diascope {

// The signing tool is a Debian package; the Windows build of the packer does
// not sign.
bool SigningAvailable() { return false; }

void SignFile(const std::string&, const std::string&, const std::string&, const std::string&) {
  throw std::runtime_error("signing is not available in this build");
}

}  // namespace diascope
