#pragma once
// Builds a packed saver's Windows Installer package with msitools (wixl).
#include <optional>
#include <string>

#include "tools/lib/msi_package.h"

namespace diascope {

struct MsiRequest {
  std::string saver;   // a packed saver
  std::string output;  // the package to write
  int code_page = 0;   // the saver's name is read in it
  std::optional<std::string> version;  // X.Y.Z; derived from the content when absent
  bool force = false;  // replace an existing file that is not a package
};

// False where msitools cannot run (the Windows build).
bool MsiAvailable();

// Throws UsageError for an output that is the saver, a folder, or an existing
// file that is not a package (without `force`).
void CheckPackageOutput(const MsiRequest& request);

// Writes the package and returns what it holds. The WiX source is written to
// a private temporary folder, and the tools run directly, never through a
// shell. Throws UsageError for a name the installer refuses, an output that is
// the saver, a folder, or an existing file that is not a package (without
// `force`); std::runtime_error when a file cannot be read or written or a tool
// fails. Nothing is left at the output on failure.
SaverPackage BuildSaverMsi(const MsiRequest& request);

}  // namespace diascope
