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
        NameCase{"Caf\xe9 \x80\xff", ""}, NameCase{"S\xdf", ""}));

TEST(SaverNameChars, ExactlyTheAllowedSet) {
  int allowed = 0;
  std::string message;
  for (int c = 1; c < 256; ++c) {
    if (!ValidateSaverName(std::string("a") + char(c), message)) ++allowed;
  }
  EXPECT_EQ(allowed, 193);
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

}  // namespace
}  // namespace diascope
