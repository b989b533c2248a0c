/*
 * Checks whether a password is needed, a decision made from a digest, the system family, two tick
 * counts and a registry switch. The fake registry counts its reads and one test counts the calls
 * of the family question, so the order of the checks is held as well as the answer: a case settled
 * early must leave the later sources unasked.
 */
#include "saver/password_rule.h"

#include <gtest/gtest.h>

#include "tests/settings/fake_registry.h"

namespace diascope {
namespace {

FakeRegistry SwitchAs(uint32_t type, std::vector<uint8_t> data) {
  FakeRegistry registry;
  registry.keys[kDesktopKey][kUsePasswordValue] = FakeValue{type, std::move(data)};
  return registry;
}

// Type, length and number all matter. The lowest byte comes first, so {0, 0, 0, 0x80} is
// 0x80000000 and counts as on; eight bytes are refused, while two holding a 1 are enough.
TEST(PasswordSwitchTest, OnlyANonZeroDwordCountsAsOn) {
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    bool on;
  } cases[] = {
      {"dword 1", kRegDword, {1, 0, 0, 0}, true},
      {"dword with only a high byte", kRegDword, {0, 0, 0, 0x80}, true},
      {"dword 0", kRegDword, {0, 0, 0, 0}, false},
      {"string \"1\"", kRegSz, {'1', 0}, false},
      {"binary 1", kRegBinary, {1, 0, 0, 0}, false},
      {"dword-typed 8 bytes", kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}, false},
      {"dword-typed 2 bytes", kRegDword, {1, 0}, true},
  };
  for (const Case& c : cases) {
    FakeRegistry registry = SwitchAs(c.type, c.data);
    EXPECT_EQ(PasswordSwitchOn(registry), c.on) << c.what;
  }
  FakeRegistry no_key;
  EXPECT_FALSE(PasswordSwitchOn(no_key));
  FakeRegistry no_value;
  // Indexing creates the key with no value in it.
  no_value.keys[kDesktopKey];
  EXPECT_FALSE(PasswordSwitchOn(no_value));
}

TEST(PasswordNeededTest, ChecksInOrderWithASignedGrace) {
  const auto nt = [] { return true; };
  const auto not_nt = [] { return false; };
  const uint32_t shown = 1000;
  // Each answer, and whether the switch was read for it: the registry only
  // after a digest, a system outside the NT family and the grace.
  struct Case {
    const char* what;
    uint32_t digest;
    bool is_nt;
    // The difference wraps and is read as signed: 100 - 0xFFFFFF00 is 356, within the grace of
    // 15000, and 15000 - 0xFFFFFF00 is 15256, past it. One tick before the show is -1, which
    // unsigned would be huge and end the grace.
    uint32_t now, show_time;
    bool needed;
    int reads;
  } cases[] = {
      {"no digest", 0, false, shown + 20000, shown, false, 0},
      {"NT", 7, true, shown + 20000, shown, false, 0},
      {"within the grace", 7, false, shown + 14999, shown, false, 0},
      {"grace over", 7, false, shown + 15000, shown, true, 1},
      // Across the tick counter's wrap the difference stays small and positive.
      {"within the grace across the wrap", 7, false, 100u, 0xFFFFFF00u, false, 0},
      {"grace over across the wrap", 7, false, 15000u, 0xFFFFFF00u, true, 1},
      // A clock that reads earlier than the show (negative difference) is still in the grace.
      {"clock before the show", 7, false, shown - 1, shown, false, 0},
  };
  for (const Case& c : cases) {
    FakeRegistry on = SwitchAs(kRegDword, {1, 0, 0, 0});
    // The unary plus turns both lambdas into one function pointer type for the conditional.
    EXPECT_EQ(PasswordNeeded(c.digest, c.is_nt ? +nt : +not_nt, c.now, c.show_time, on), c.needed) << c.what;
    EXPECT_EQ(on.read_count, c.reads) << c.what;
  }
  FakeRegistry off = SwitchAs(kRegDword, {0, 0, 0, 0});
  EXPECT_FALSE(PasswordNeeded(7, not_nt, shown + 15000, shown, off));
  // The switch being off is learned only by reading it, hence one read.
  EXPECT_EQ(off.read_count, 1);
}

TEST(PasswordNeededTest, AsksTheSystemFamilyOnlyWhenADigestIsSet) {
  FakeRegistry on = SwitchAs(kRegDword, {1, 0, 0, 0});
  int asked = 0;
  const auto counting = [&asked] {
    ++asked;
    return false;
  };
  PasswordNeeded(0, counting, 20000, 0, on);
  EXPECT_EQ(asked, 0);
  PasswordNeeded(1, counting, 20000, 0, on);
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace diascope
