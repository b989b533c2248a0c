#include "tools/lib/msi_builder.h"

#include <stdexcept>

namespace diascope {

// msitools are Debian packages; the Windows build of the packer does not
// build packages.
bool MsiAvailable() { return false; }

// Said before any picture is converted, as every other mistake is.
void CheckPackageOutput(const MsiRequest&) {
  throw std::runtime_error("building a package needs the native build of diascope-pack");
}

SaverPackage BuildSaverMsi(const MsiRequest&) {
  throw std::runtime_error("building a package is not available in this build");
}

}  // namespace diascope
