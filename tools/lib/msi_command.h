#pragma once
// `diascope-pack msi`: a packed saver's Windows Installer package.

#include <string>

#include "tools/lib/msi_builder.h"
#include "tools/lib/show_file.h"

namespace diascope {

// The package a show file's [msi] table asks for of the saver it packs.
MsiRequest ShowPackageRequest(const std::string& saver, const ShowFile::Msi& msi, int code_page, bool force);

// Builds it and says what it wrote, unless `quiet`.
void WriteShowPackage(const MsiRequest& request, bool quiet);

// argv[1] is "msi". Returns the exit status; throws UsageError for a wrong
// command line and as BuildSaverMsi does.
int MsiCommand(int argc, char** argv);

}  // namespace diascope
