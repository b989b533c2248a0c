#pragma once
// `diascope-pack msi`: a packed saver's Windows Installer package.

namespace diascope {

// argv[1] is "msi". Returns the exit status; throws UsageError for a wrong
// command line and as BuildSaverMsi does.
int MsiCommand(int argc, char** argv);

}  // namespace diascope
