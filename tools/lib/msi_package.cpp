/*
 * Derives everything a package needs from a saver's bytes and writes it out as WiX source.
 * DescribeSaverPackage finds the name in the payload, has it checked, hashes it into the lasting
 * codes and picks the version; WixSource then only places those texts in a template, escaping them
 * as it goes. The UUID and version helpers are pure functions, except RandomUuid, which draws new
 * bytes at each call.
 */
#include "tools/lib/msi_package.h"

#include <cstdio>
#include <random>
#include <stdexcept>

#include "setup/saver_name.h"
#include "tools/lib/code_page.h"
#include "tools/lib/name_case.h"
#include "tools/lib/payload_inspect.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

// Ours alone: every saver's upgrade code is a name under it.
constexpr Uuid kSaverNameSpace = {0x0e, 0xf1, 0x33, 0x18, 0x73, 0xc2, 0x46, 0xf4,
                                  0x8a, 0x3f, 0xc8, 0xf5, 0xf5, 0xa5, 0x12, 0x7f};

// Overwrites the bits a UUID reserves: the high half of byte 6 holds the version and the top two
// bits of byte 8 are set to 10. With version 5 a byte 6 of 0xC2 becomes 0x52.
Uuid Versioned(Uuid uuid, int version) {
  uuid[6] = uint8_t((uuid[6] & 0x0F) | (version << 4));
  uuid[8] = uint8_t((uuid[8] & 0x3F) | 0x80);
  return uuid;
}

// Reads decimal digits from `at` and leaves `at` on the first character not taken. Six digits are
// enough to pass either limit and cannot overflow a long; a seventh stays unread and fails the
// caller's test for a dot or the end.
std::optional<long> Field(const std::string& text, size_t& at, long max) {
  const size_t start = at;
  long value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) value = value * 10 + (text[at++] - '0');
  if (at == start || value > max) return std::nullopt;
  return value;
}

}  // namespace

std::string UuidText(const Uuid& uuid) {
  std::string text;
  char hex[3];
  for (size_t i = 0; i < uuid.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, two hex digits to a byte.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02X", uuid[i]);
    text += hex;
  }
  return text;
}

Uuid NameBasedUuid(const Uuid& name_space, const std::string& name) {
  // The namespace goes in as its 16 raw bytes, not as text. Changing this order or form would
  // change every upgrade code, and new packages would no longer replace installed ones.
  std::vector<uint8_t> input(name_space.begin(), name_space.end());
  input.insert(input.end(), name.begin(), name.end());
  const Sha1Digest digest = Sha1(input.data(), input.size());
  Uuid uuid;
  // A SHA-1 digest has 20 bytes; the last four are dropped.
  std::copy(digest.begin(), digest.begin() + uuid.size(), uuid.begin());
  return Versioned(uuid, 5);
}

Uuid RandomUuid() {
  std::random_device source;
  Uuid uuid;
  for (uint8_t& byte : uuid) byte = uint8_t(source());
  return Versioned(uuid, 4);
}

std::optional<std::string> ParseMsiVersion(const std::string& text) {
  size_t at = 0;
  const auto major = Field(text, at, 255);
  if (!major || at >= text.size() || text[at++] != '.') return std::nullopt;
  const auto minor = Field(text, at, 255);
  if (!minor || at >= text.size() || text[at++] != '.') return std::nullopt;
  const auto build = Field(text, at, 65535);
  if (!build || at != text.size()) return std::nullopt;
  return std::to_string(*major) + "." + std::to_string(*minor) + "." + std::to_string(*build);
}

std::string DerivedMsiVersion(const Sha1Digest& digest) {
  // Digest bytes 10, 1 and 2 give 1.10.258, since 1 * 256 + 2 is 258. One byte and two bytes can
  // never exceed the 255 and 65535 that ParseMsiVersion allows.
  return "1." + std::to_string(digest[0]) + "." + std::to_string(digest[1] << 8 | digest[2]);
}

// The component code is hashed under the upgrade code, so both follow from the name alone, while
// the product code is the caller's. A given `version` is taken as it stands and must have passed
// ParseMsiVersion already.
SaverPackage DescribeSaverPackage(const std::vector<uint8_t>& saver, int code_page,
                                  const std::optional<std::string>& version, const std::string& product_code) {
  const PayloadInfo info = InspectPayload(saver);
  if (!info.error.empty()) throw std::runtime_error("damaged payload: " + info.error);
  std::string stored;
  for (const RecordInfo& record : info.records) {
    // With several name records the last one counts; with none the name stays empty and goes to
    // the check below like any other.
    if (record.role == "name") stored = record.text;
  }
  SaverPackage package;
  package.code_page = code_page;
  package.name = TrimSaverName(stored);
  CheckPackageName(package.name, code_page);
  package.name_utf8 = code_page_side::DecodeToUtf8(package.name, code_page);
  // Windows finds files without regard to the case of their letters, so names
  // differing only so are one file and must be one product. Upper case keeps
  // the codes of ASCII names that packages already carry.
  const Uuid upgrade = NameBasedUuid(kSaverNameSpace, UpperCasedName(package.name_utf8));
  package.upgrade_code = UuidText(upgrade);
  package.component_code = UuidText(NameBasedUuid(upgrade, "NAME.scr"));
  package.product_code = product_code;
  package.version = version ? *version : DerivedMsiVersion(Sha1(saver.data(), saver.size()));
  return package;
}

void CheckPackageName(const std::string& name, int code_page) {
  std::string rule;
  // True means refused, with the reason left in `rule` in the same code page as the name.
  if (ValidateSaverName(name, rule, LeadBytesOf(code_page))) {
    throw UsageError("the saver's name \"" + FromCodePage(name, code_page) + "\" cannot name its file: \"" +
                     FromCodePage(rule, code_page) + "\"");
  }
  // A byte the code page leaves undefined has no character to name a file by.
  if (Utf8ToCodePage(code_page_side::DecodeToUtf8(name, code_page), code_page, "the saver's name") != name) {
    throw UsageError("the saver's name \"" + FromCodePage(name, code_page) + "\" has bytes that code page " +
                     std::to_string(code_page) + " does not define; give the --codepage it was packed with");
  }
}

// Works in one pass over the input, so the ampersand of a reference it has just written is not
// escaped again.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '$': out += "&#36;"; break;
      default:
        // The cast matters where char is signed: the bytes of a UTF-8 letter beyond ASCII would be
        // negative and pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20) throw std::invalid_argument("a control character in a package text");
        out += c;
    }
  }
  return out;
}

// The upgrade code must be the same in UpgradeCode and in the Upgrade element, or earlier packages
// are not found. The id SaverFile is also used by the msibuild query that rewrites the file's
// name, so the two must change together.
std::string WixSource(const SaverPackage& package, const std::string& source_file) {
  const std::string name = XmlEscaped(package.name_utf8);
  const std::string upgrade = "{" + XmlEscaped(package.upgrade_code) + "}";
  // Any earlier package of this saver, of any version, is removed before this
  // one installs: a version derived from the content says nothing of order.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
         "  <Product Id=\"{" + XmlEscaped(package.product_code) + "}\" Name=\"" + name +
         "\" Language=\"0\" Version=\"" + XmlEscaped(package.version) + "\" Manufacturer=\"" + name +
         "\" UpgradeCode=\"" + upgrade + "\">\n"
         "    <Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>\n"
         "    <Media Id=\"1\" Cabinet=\"saver.cab\" EmbedCab=\"yes\"/>\n"
         "    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>\n"
         "    <Upgrade Id=\"" + upgrade + "\">\n"
         "      <UpgradeVersion Minimum=\"0.0.0\" IncludeMinimum=\"yes\" Property=\"EARLIERSAVERPACKAGE\"/>\n"
         "    </Upgrade>\n"
         "    <InstallExecuteSequence>\n"
         "      <RemoveExistingProducts After=\"InstallValidate\"/>\n"
         "    </InstallExecuteSequence>\n"
         "    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">\n"
         "      <Directory Id=\"System64Folder\">\n"
         "        <Component Id=\"Saver\" Guid=\"{" + XmlEscaped(package.component_code) + "}\" Win64=\"yes\">\n"
         "          <File Id=\"SaverFile\" Name=\"" + name + ".scr\" Source=\"" + XmlEscaped(source_file) +
         "\" KeyPath=\"yes\"/>\n"
         "        </Component>\n"
         "      </Directory>\n"
         "    </Directory>\n"
         "    <Feature Id=\"Saver\" Level=\"1\">\n"
         "      <ComponentRef Id=\"Saver\"/>\n"
         "    </Feature>\n"
         "  </Product>\n"
         "</Wix>\n";
}

}  // namespace diascope
