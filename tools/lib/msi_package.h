#pragma once
// What a Windows Installer package of a packed saver holds, and its WiX
// source: one file, NAME.scr, in the 64-bit system folder, installed for the
// whole machine. Every package of one saver name shares an upgrade code, so a
// later one replaces an earlier in place, whichever version either has.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/sha1.h"

namespace diascope {

using Uuid = std::array<uint8_t, 16>;

// Upper-case hex in 8-4-4-4-12 groups, as Windows Installer wants its codes.
std::string UuidText(const Uuid& uuid);
// A name-based UUID (version 5): the same namespace and name, the same UUID.
Uuid NameBasedUuid(const Uuid& name_space, const std::string& name);
// A random UUID (version 4), from the system's random source.
Uuid RandomUuid();

// "X.Y.Z" with X and Y 0..255 and Z 0..65535, the range Windows Installer
// compares; leading zeros are dropped. Nothing for any other text.
std::optional<std::string> ParseMsiVersion(const std::string& text);
// 1.A.B from the first three bytes of a digest of the saver's file: the same
// content, the same version.
std::string DerivedMsiVersion(const Sha1Digest& digest);

struct SaverPackage {
  std::string name;       // trimmed, in the saver's code page
  std::string name_utf8;  // the same name for the package
  int code_page = 0;
  std::string version;
  std::string upgrade_code;    // from the name
  std::string component_code;  // from the name: the same file, the same component
  std::string product_code;    // new for each package
};

// The package of a packed saver's bytes: its name record read in `code_page`
// and judged by the installer's rules. Throws UsageError with the installer's
// own message for a name it refuses, or when the name has a byte the code page
// does not define; std::runtime_error when the file is not a packed saver.
SaverPackage DescribeSaverPackage(const std::vector<uint8_t>& saver, int code_page,
                                  const std::optional<std::string>& version, const std::string& product_code);

// Throws DescribeSaverPackage's UsageError for a trimmed name that cannot
// name the package's file.
void CheckPackageName(const std::string& name, int code_page);

// The WiX source of the package, every text escaped; `source_file` is the
// saver's file, relative to the source's folder.
std::string WixSource(const SaverPackage& package, const std::string& source_file);

// Text for an XML attribute: markup characters and the build's variable
// marker '$' as character references. Throws std::invalid_argument for a
// control character, which XML cannot carry.
std::string XmlEscaped(const std::string& text);

}  // namespace diascope
