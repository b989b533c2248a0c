/*
 * Checks HashPassword against a table of fixed digests: blanks at the ends are dropped, while
 * letter case, inner blanks and bytes above 127 change the result.
 */
#include "settings/password_hash.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

struct HashCase {
  const char* label;
  std::string text;
  // Zero is expected only where no character above the blank was given.
  uint32_t digest;
};

TEST(HashPassword, KnownDigests) {
  const HashCase cases[] = {
      {"single letter", "a", 0x46DD1429},
      {"word", "secret", 0xAF8CB16D},
      {"outer blanks and tab do not count", "  secret\t", 0xAF8CB16D},
      {"no case folding", "Secret", 0xBAD1E6AB},
      {"inner blank counts", "pass word", 0xACD0A07E},
      {"bytes above 127 by value", "\xE9\x74\xE9", 0x432E4DE5},
      {"a zero result is replaced", "'-\\hx", 0x712F5B03},
      {"empty", "", 0},
      {"blanks and control characters only", " \t\r\n\x01 ", 0},
  };
  for (const HashCase& c : cases) {
    EXPECT_EQ(HashPassword(c.text), c.digest) << c.label;
  }
}

}  // namespace
}  // namespace diascope
