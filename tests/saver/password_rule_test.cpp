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
  no_value.keys[kDesktopKey];
  EXPECT_FALSE(PasswordSwitchOn(no_value));
}

TEST(PasswordNeededTest, ChecksInOrderWithASignedGrace) {
  FakeRegistry on = SwitchAs(kRegDword, {1, 0, 0, 0});
  const auto nt = [] { return true; };
  const auto not_nt = [] { return false; };
  const uint32_t shown = 1000;
  EXPECT_FALSE(PasswordNeeded(0, not_nt, shown + 20000, shown, on));  // no digest
  EXPECT_FALSE(PasswordNeeded(7, nt, shown + 20000, shown, on));
  EXPECT_FALSE(PasswordNeeded(7, not_nt, shown + 14999, shown, on));
  EXPECT_TRUE(PasswordNeeded(7, not_nt, shown + 15000, shown, on));
  // Across the tick counter's wrap the difference stays small and positive.
  EXPECT_FALSE(PasswordNeeded(7, not_nt, 100u, 0xFFFFFF00u, on));
  EXPECT_TRUE(PasswordNeeded(7, not_nt, 15000u, 0xFFFFFF00u, on));
  // A clock that reads earlier than the show (negative difference) is still in the grace.
  EXPECT_FALSE(PasswordNeeded(7, not_nt, shown - 1, shown, on));
  FakeRegistry off = SwitchAs(kRegDword, {0, 0, 0, 0});
  EXPECT_FALSE(PasswordNeeded(7, not_nt, shown + 15000, shown, off));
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
