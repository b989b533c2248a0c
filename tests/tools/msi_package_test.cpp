// A saver's Windows Installer package: its identity, version and WiX source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/stand_in_player.h"
#include "tools/lib/msi_package.h"
#include "tools/lib/payload_writer.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

std::string Hex(const Sha1Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) text += std::string{kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

TEST(Sha1Test, KnownDigestsAcrossBlockBoundaries) {
  // SHA-1 pads a message with one byte and an 8-byte length up to a multiple of 64. So 55 bytes
  // still fit one block (55 + 1 + 8 = 64), 56 need a second one, and 64 fill a block before any
  // padding is added.
  const struct {
    std::string input;
    const char* digest;
  } kCases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Hex(Sha1(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size())), c.digest)
        << c.input.size() << " bytes";
  }
}

TEST(MsiIdentityTest, NameBasedUuidIsTheStandardVersion5) {
  // A version 5 UUID hashes the namespace's 16 bytes followed by the name, so these bytes must
  // stand in printed order; the swapped field order of a Windows GUID in memory would give another
  // result.
  const Uuid dns = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
  EXPECT_EQ(UuidText(NameBasedUuid(dns, "www.example.com")), "2ED6657D-E927-568B-95E1-2665A8AEA6A2");
  const Uuid a = RandomUuid(), b = RandomUuid();
  EXPECT_NE(a, b);
  // The version digit opens the third group, at index 8 + 1 + 4 + 1 = 14, and is 4 for a random
  // UUID.
  EXPECT_EQ(UuidText(a)[14], '4');
}

TEST(MsiIdentityTest, VersionsWindowsInstallerCompares) {
  const struct {
    const char* text;
    const char* version;  // nullptr: refused
  } kCases[] = {
      {"1.2.3", "1.2.3"},          {"01.002.00003", "1.2.3"}, {"255.255.65535", "255.255.65535"},
      {"0.0.0", "0.0.0"},          {"256.0.0", nullptr},      {"1.256.0", nullptr},
      {"1.0.65536", nullptr},      {"1.2", nullptr},          {"1.2.3.4", nullptr},
      {"", nullptr},               {"1..3", nullptr},         {"-1.2.3", nullptr},
      {"1.2.3 ", nullptr},         {"1.2.x", nullptr},        {"99999999999.0.0", nullptr},
  };
  for (const auto& c : kCases) {
    const auto parsed = ParseMsiVersion(c.text);
    if (c.version) {
      EXPECT_EQ(parsed, std::optional<std::string>(c.version)) << c.text;
    } else {
      // The message is evaluated only when the check fails, and then parsed holds a value, so
      // *parsed is valid here.
      EXPECT_FALSE(parsed) << c.text << " gave " << *parsed;
    }
  }
  // One byte of 0xFF fills a field up to 255 and two fill one up to 65535. The highest derived
  // version must still be one that ParseMsiVersion accepts.
  Sha1Digest digest{};
  digest[0] = 0xFF;
  digest[1] = 0xFF;
  digest[2] = 0xFF;
  EXPECT_EQ(DerivedMsiVersion(digest), "1.255.65535");
  EXPECT_TRUE(ParseMsiVersion(DerivedMsiVersion(digest)));
}

std::vector<uint8_t> Saver(const std::optional<std::string>& name, const std::string& address = "") {
  PayloadContent content;
  content.name = name;
  content.web_address = address;
  return JoinHostAndPayload(test::StandInPlayer(), WritePayloadRecords(content));
}

SaverPackage Describe(const std::optional<std::string>& name, int code_page = 1252,
                      const std::string& address = "") {
  return DescribeSaverPackage(Saver(name, address), code_page, std::nullopt, "PRODUCT");
}

TEST(MsiPackageTest, NameAndCodesComeFromTheSaversNameRecord) {
  const SaverPackage package = Describe("  Caf\xE9 Show\t", 1252);
  EXPECT_EQ(package.name, "Caf\xE9 Show");
  EXPECT_EQ(package.name_utf8, "Caf\xC3\xA9 Show");
  EXPECT_EQ(package.product_code, "PRODUCT");
  // Other content, or the name in another case, is the same saver; another
  // name is another.
  const SaverPackage other_content = Describe("Caf\xE9 Show", 1252, "http://example.com/");
  // The upgrade code ties successive packages to one product, so it follows the name alone, while
  // the derived version moves with the content.
  EXPECT_EQ(other_content.upgrade_code, package.upgrade_code);
  EXPECT_EQ(other_content.component_code, package.component_code);
  EXPECT_NE(other_content.version, package.version);
  EXPECT_EQ(Describe("CAF\xE9 SHOW").upgrade_code, package.upgrade_code);
  EXPECT_NE(Describe("Caf\xE9 Shows").upgrade_code, package.upgrade_code);
  EXPECT_NE(package.component_code, package.upgrade_code);
  EXPECT_EQ(Describe("  Caf\xE9 Show\t").version, package.version);

  // In a double-byte code page: U+8868 U+793A, the first with "\" as its second byte.
  const SaverPackage japanese = Describe("\x95\x5C\x8E\xA6 Show", 932);
  EXPECT_EQ(japanese.name_utf8, "\xE8\xA1\xA8\xE7\xA4\xBA Show");

  // Deployed packages of an ASCII name keep their codes.
  EXPECT_EQ(Describe("Harbour").upgrade_code, "463115BE-4D01-5545-AE74-1C3BB9689B23");
  // Windows takes these for one file whatever the language: one product.
  const struct {
    std::string name;
    int code_page;
    std::string same_as;
  } kFolded[] = {
      {"\xC9t\xE9", 1252, "\xE9T\xC9"},                        // Été, éTÉ
      {"\xFF Show", 1252, "\x9F SHOW"},                         // ÿ, Ÿ: another row of the code page
      {"\xE0\xF0\xE8\xE2\xE5\xF2", 1251, "\xC0\xD0\xC8\xC2\xC5\xD2"},  // Cyrillic
      {"\xE1\xE5\xF4\xE1", 1253, "\xC1\xC5\xD4\xC1"},            // Greek
  };
  // Folding must work on characters, not bytes: taking 0x20 off turns E9 into C9 correctly, but
  // would turn FF into DF, a different letter, instead of 9F.
  for (const auto& f : kFolded) {
    const SaverPackage folded = Describe(f.name, f.code_page);
    EXPECT_EQ(folded.upgrade_code, Describe(f.same_as, f.code_page).upgrade_code) << f.name;
    EXPECT_EQ(folded.component_code, Describe(f.same_as, f.code_page).component_code) << f.name;
  }
  EXPECT_NE(Describe("\xC9t\xE9").upgrade_code, Describe("Et\xE9").upgrade_code);
  // ß has no upper case of one letter: Windows keeps it apart from SS.
  EXPECT_NE(Describe("Stra\xDF" "e").upgrade_code, Describe("STRASSE").upgrade_code);
  // Code page 1258 holds back a letter for an accent that may follow.
  EXPECT_EQ(Describe("H\xE0 N\xF4\xF2i", 1258).name_utf8, "H\xC3\xA0 N\xE1\xBB\x99i");

  const auto saver = Saver("Caf\xE9 Show");
  EXPECT_EQ(DescribeSaverPackage(saver, 1252, "2.0.7", "P").version, "2.0.7");
}

TEST(MsiPackageTest, RefusesNamesTheInstallerRefusesInItsWords) {
  const struct {
    std::optional<std::string> name;
    int code_page;
    const char* message;
  } kCases[] = {
      {std::nullopt, 1252, "Name cannot be blank."},
      {"   ", 1252, "Name cannot be blank."},
      {"ssaver", 1252, "Name cannot begin with the letters \"SS\"."},
      {"A.B", 1252, "Name cannot contain a \".\"."},
      {"../../x", 1252, "Name cannot contain a \"/\"."},
      {"a<b\"c", 1252, "Name cannot contain a \"\"\"."},
      {"Twenty-six characters long", 1252, "Name cannot exceed 25 characters."},
      {"Show \x81", 1252, "does not define"},
  };
  for (const auto& c : kCases) {
    // A different exception type is not caught here and fails the test, so the refusal has to be a
    // UsageError.
    try {
      Describe(c.name, c.code_page);
      ADD_FAILURE() << c.message << ": not refused";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(DescribeSaverPackage(test::StandInPlayer(), 1252, std::nullopt, "P"), std::runtime_error);
}

TEST(MsiPackageTest, TextsAreEscapedSoNoneChangesTheSource) {
  // XML gives "$" no meaning, but the WiX preprocessor expands $(var.x), so it is written as a
  // character reference.
  EXPECT_EQ(XmlEscaped("a<b>&\"'$(var.x)\xC3\xA9"), "a&lt;b&gt;&amp;&quot;&apos;&#36;(var.x)\xC3\xA9");
  EXPECT_THROW(XmlEscaped("a\nb"), std::invalid_argument);

  // The hostile name is set on the finished description, because DescribeSaverPackage refuses a
  // name with a quote; this way WixSource has to escape it by itself.
  SaverPackage package = Describe("Show");
  package.name_utf8 = "x\"/><File Id=\"Evil";
  const std::string source = WixSource(package, "/tmp/a&b/saver.scr");
  EXPECT_EQ(source.find("<File Id=\"Evil"), std::string::npos);
  EXPECT_NE(source.find("Name=\"x&quot;/&gt;&lt;File Id=&quot;Evil.scr\""), std::string::npos) << source;
  EXPECT_NE(source.find("Source=\"/tmp/a&amp;b/saver.scr\""), std::string::npos) << source;
}

}  // namespace
}  // namespace diascope
