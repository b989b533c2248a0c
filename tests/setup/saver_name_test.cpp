#include "setup/saver_name.h"

#include <gtest/gtest.h>

#include <string>

namespace diascope {
namespace {

struct NameCase {
  std::string name;
  std::string message;  // empty: valid
};

class SaverNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaverNameRules, GiveTheFirstBrokenRule) {
  const NameCase& c = GetParam();
  std::string message = "left over";
  EXPECT_EQ(ValidateSaverName(c.name, message), !c.message.empty());
  EXPECT_EQ(message, c.message);
}

const std::string kBlank = "Name cannot be blank.";
const std::string kTooLong = "Name cannot exceed 25 characters.";
const std::string kSs = "Name cannot begin with the letters \"SS\".";

std::string Contains(char c) { return std::string("Name cannot contain a \"") + c + "\"."; }
std::string Device(const std::string& name) { return "Name cannot be \"" + name + "\": Windows keeps it for a device."; }

INSTANTIATE_TEST_SUITE_P(
    Table, SaverNameRules,
    ::testing::Values(
        NameCase{"", kBlank},
        NameCase{std::string(25, 'a'), ""},
        NameCase{std::string(26, 'a'), kTooLong},
        // Length comes before the SS rule and before refused characters.
        NameCase{"SS" + std::string(24, '/'), kTooLong},
        NameCase{"ss", kSs}, NameCase{"Ss", kSs}, NameCase{"sS", kSs}, NameCase{"SS", kSs},
        NameCase{"SS/", kSs},  // SS comes before refused characters
        NameCase{"S", ""}, NameCase{"S x", ""}, NameCase{"s-S", ""},
        NameCase{"My Show-2_b", ""},
        // The last refused character is named.
        NameCase{"a.b/c", Contains('/')}, NameCase{"x\\", Contains('\\')},
        NameCase{"a:b", Contains(':')}, NameCase{"\"q", Contains('"')},
        NameCase{"tab\there", Contains('\t')}, NameCase{std::string("a\x01"), Contains('\x01')},
        NameCase{std::string("del\x7f"), Contains('\x7f')},
        // Every byte of the upper half is allowed, also after an S.
        NameCase{"Caf\xe9 \x80\xff", ""}, NameCase{"S\xdf", ""},
        // Device names in any case, with superscript digits too; the extension
        // typed with them is refused for its full stop first.
        NameCase{"CON", Device("CON")}, NameCase{"nUl", Device("nUl")}, NameCase{"prn", Device("prn")},
        NameCase{"Aux", Device("Aux")}, NameCase{"COM1", Device("COM1")}, NameCase{"lpt9", Device("lpt9")},
        NameCase{"com\xb9", Device("com\xb9")}, NameCase{"LPT\xb2", Device("LPT\xb2")},
        NameCase{"COM\xb3", Device("COM\xb3")}, NameCase{"CON.scr", Contains('.')},
        NameCase{"CON.", Contains('.')},
        // Only the whole name is a device.
        NameCase{"COM10", ""}, NameCase{"COM0", ""}, NameCase{"LPT", ""}, NameCase{"Console", ""},
        NameCase{"NUL 1", ""}, NameCase{"COM\xb4", ""}, NameCase{"xCON", ""}));

TEST(SaverNameChars, ExactlyTheAllowedSet) {
  int allowed = 0;
  std::string message;
  for (int c = 1; c < 256; ++c) {
    if (!ValidateSaverName(std::string("a") + char(c), message)) ++allowed;
  }
  EXPECT_EQ(allowed, 193);
}

TEST(SaverNameChars, TwoByteCharactersAreTakenWhole) {
  // Lead bytes of the Japanese code page (932).
  LeadBytes cp932;
  for (int b = 0x81; b <= 0x9F; ++b) cp932.set(size_t(b));
  for (int b = 0xE0; b <= 0xFC; ++b) cp932.set(size_t(b));
  const std::string half = "Name cannot end in half a character.";
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      // Second bytes that are "\\", "|", "[" and "@" on their own.
      {"\x95\\\x8e\x7c\x83\x5b\x82\x40", ""},
      {"Show \x83\x5c", ""},
      {"Show \x83", half},           // the lead byte would swallow the "."
      {"a/\x83", half},              // the last refused character decides
      {"\x83\x5c/", Contains('/')},  // a refused character after a whole one
      {"\x83\x5c\x83", half},
      {"ss\x83\x5c", kSs},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(ValidateSaverName(c.name, message, cp932), !c.message.empty()) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
  // The same bytes in a single-byte code page: the "\\" is a character of its own.
  std::string message;
  EXPECT_TRUE(ValidateSaverName("Show \x83\x5c", message));
  EXPECT_EQ(message, Contains('\\'));
  EXPECT_FALSE(ValidateSaverName("Show \x83", message));
}

TEST(TrimSaverName, RemovesBlanksAndControlBytesAtBothEnds) {
  EXPECT_EQ(TrimSaverName("  \t My Show \r\n "), "My Show");
  EXPECT_EQ(TrimSaverName(" \x01\x20 "), "");
  EXPECT_EQ(TrimSaverName("\xa0x\xa0"), "\xa0x\xa0");  // bytes above 32 stay
}

TEST(JoinSaverPath, OneBackslashBetweenDirectoryAndName) {
  EXPECT_EQ(JoinSaverPath("C:\\WINDOWS", "My Show"), "C:\\WINDOWS\\My Show.scr");
  EXPECT_EQ(JoinSaverPath("C:\\", "My Show"), "C:\\My Show.scr");
  EXPECT_EQ(JoinSaverPath("C:\\windows", TrimSaverName("  My Show ")),
            JoinSaverPath("C:\\windows", "My Show"));
}

TEST(PerUserSaverPath, RulesFirstThenOneBackslashEach) {
  const struct {
    std::string local_app_data;
    std::string name;
    std::string path;     // empty when a rule is broken
    std::string message;  // the broken rule
  } cases[] = {
      {"C:\\Users\\Ann\\AppData\\Local", "My Show",
       "C:\\Users\\Ann\\AppData\\Local\\Diascope\\Screen Savers\\My Show.scr", ""},
      {"C:\\Users\\Ann\\AppData\\Local\\", "  My Show\t",
       "C:\\Users\\Ann\\AppData\\Local\\Diascope\\Screen Savers\\My Show.scr", ""},
      {"D:\\", "x", "D:\\Diascope\\Screen Savers\\x.scr", ""},
      // A name that would climb out of the folder or name a device never becomes a path.
      {"C:\\Local", "..\\..\\Windows\\x", "", Contains('\\')},
      {"C:\\Local", " nul ", "", Device("nul")},
      {"C:\\Local", "   ", "", kBlank},
      {"C:\\Local", "ssaver", "", kSs},
  };
  for (const auto& c : cases) {
    std::string message = "left over";
    EXPECT_EQ(PerUserSaverPath(c.local_app_data, c.name, message), c.path) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace diascope
