#include "tools/lib/msi_builder.h"

#include <stdexcept>

namespace diascope {

// msitools are Debian packages; the Windows build of the packer does not
// build packages.
bool MsiAvailable() { return false; }

void CheckPackageOutput(const MsiRequest&) {}

SaverPackage BuildSaverMsi(const MsiRequest&) {
  throw std::runtime_error("building a package is not available in this build");
}

}  // namespace diascope
