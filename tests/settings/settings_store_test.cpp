/*
 * Runs a SettingsStore against a registry held in memory. Each fixture test puts a raw value in
 * the fake registry or leaves it out, calls Load and sometimes Save, then compares both the record
 * in memory and the stored bytes. Load takes a valid value as it is; otherwise it fills the record
 * with the defaults and tries to write them back. The last test checks the removal of a value,
 * which needs no store.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_registry.h"

namespace diascope {
namespace {

constexpr char kProgram[] = "C:\\WINDOWS\\My Slides.scr";
// Must equal what SettingsValueName makes of kProgram, or Store would plant the value where Load
// does not look.
constexpr char kValue[] = "MY SLIDES";

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest() {
    defaults.SetTransitionTime(20);
    defaults.SetSustainTime(5);
    defaults.SetWebJumpKey(0x70);
    defaults.SetEffect(3);
    defaults.SetScaling(1);
    defaults.SetOrder(0);
  }

  // Puts the value straight into the fake's map, so it does not add to write_count and a test can
  // still expect no writes.
  void Store(std::vector<uint8_t> data, uint32_t type = kRegBinary) {
    registry.keys[kSettingsKey][kValue] = FakeValue{type, std::move(data)};
  }
  const FakeValue* Stored() {
    // Looks up with find, because operator[] would create the missing key and so hide that nothing
    // was written.
    auto k = registry.keys.find(kSettingsKey);
    if (k == registry.keys.end()) return nullptr;
    auto v = k->second.find(kValue);
    return v == k->second.end() ? nullptr : &v->second;
  }
  SaverSettings Defaults(std::array<uint8_t, 3> reserved = {}) {
    SaverSettings s;
    ResetSettings(s, defaults, true);
    // A full reset leaves bytes 21 to 23 alone, so the expected ones are put in by hand.
    std::copy(reserved.begin(), reserved.end(), s.bytes.begin() + 21);
    return s;
  }
  static std::vector<uint8_t> Bytes(const SaverSettings& s) {
    return std::vector<uint8_t>(s.bytes.begin(), s.bytes.end());
  }
  // A valid record with every field outside the dialog's ranges.
  static SaverSettings OddButValid() {
    SaverSettings s;
    // The jump key and the three reserved bytes are not set below and keep 0x5C, which lets the
    // tests follow them through a load and a save.
    s.bytes.fill(0x5C);
    s.SetMagic(kSettingsMagic);
    s.SetPasswordDigest(0x12345678);
    s.SetTransitionTime(70);
    s.SetSustainTime(0);
    s.SetEffect(12);
    s.SetScaling(7);
    s.SetOrder(9);
    return s;
  }

  FakeRegistry registry;
  PayloadDefaults defaults;
  SaverSettings settings;
  // Declared last because it is built from the members above. The defaults get their values later
  // still, in the constructor body, and Load has to see those values.
  SettingsStore store{registry, kProgram, defaults, settings};
};

TEST_F(SettingsStoreTest, FirstRunCreatesKeyWithFullDefaults) {
  store.Load();
  EXPECT_EQ(settings.bytes, Defaults().bytes);
  ASSERT_NE(Stored(), nullptr);
  EXPECT_EQ(Stored()->type, kRegBinary);
  EXPECT_EQ(Stored()->data, Bytes(Defaults()));
}

TEST_F(SettingsStoreTest, ValidValueIsTakenUncheckedAndNotRewritten) {
  Store(Bytes(OddButValid()));
  store.Load();
  EXPECT_EQ(settings.bytes, OddButValid().bytes);
  EXPECT_EQ(registry.write_count, 0);
}

TEST_F(SettingsStoreTest, UnusableValuesAreReplacedAndRewritten) {
  std::vector<uint8_t> wrong_magic = Bytes(OddButValid());
  // One flipped bit, 0xE4 to 0xE5, is enough to make the record unusable although its size and
  // type are right.
  wrong_magic[0] ^= 1;
  std::vector<uint8_t> short_value = Bytes(OddButValid());
  short_value.pop_back();
  std::vector<uint8_t> long_value = Bytes(OddButValid());
  long_value.push_back(0);
  std::vector<uint8_t> huge_value = Bytes(OddButValid());
  huge_value.resize(4096, 0x5C);
  constexpr uint32_t kRegDword = 4, kRegMultiSz = 7;
  const struct {
    const char* label;
    std::vector<uint8_t> data;
    uint32_t type;
    // The defaults do not cover these bytes, so they tell how much the read copied. With 23 stored
    // bytes, 21 and 22 arrive as 0x5C and byte 23 keeps the zero of the fresh record.
    std::array<uint8_t, 3> reserved_after;  // what the read leaves in bytes 21..23
  } cases[] = {
      {"wrong magic", wrong_magic, kRegBinary, {0x5C, 0x5C, 0x5C}},
      {"23 bytes", short_value, kRegBinary, {0x5C, 0x5C, 0}},
      {"25 bytes: read fails, nothing copied", long_value, kRegBinary, {0, 0, 0}},
      {"REG_SZ", Bytes(OddButValid()), kRegSz, {0x5C, 0x5C, 0x5C}},
      {"empty", {}, kRegBinary, {0, 0, 0}},
      {"1 byte", {0xE4}, kRegBinary, {0, 0, 0}},
      {"4096 bytes", huge_value, kRegBinary, {0, 0, 0}},
      {"REG_DWORD holding a whole record", Bytes(OddButValid()), kRegDword, {0x5C, 0x5C, 0x5C}},
      {"REG_MULTI_SZ holding a whole record", Bytes(OddButValid()), kRegMultiSz, {0x5C, 0x5C, 0x5C}},
  };
  for (const auto& c : cases) {
    registry = FakeRegistry();
    // Without a fresh record, the reserved bytes of one case would carry over into the next.
    settings = SaverSettings();
    Store(c.data, c.type);
    store.Load();
    const SaverSettings expected = Defaults(c.reserved_after);
    EXPECT_EQ(settings.bytes, expected.bytes) << c.label;
    ASSERT_NE(Stored(), nullptr) << c.label;
    EXPECT_EQ(Stored()->type, kRegBinary) << c.label;
    EXPECT_EQ(Stored()->data, Bytes(expected)) << c.label;
  }
}

TEST_F(SettingsStoreTest, KeyWithoutValueGetsDefaults) {
  registry.keys[kSettingsKey]["OTHER"] = FakeValue{kRegBinary, Bytes(OddButValid())};
  store.Load();
  EXPECT_EQ(Stored()->data, Bytes(Defaults()));
  EXPECT_EQ(registry.keys[kSettingsKey]["OTHER"].data, Bytes(OddButValid()));
}

// When the key cannot be created, the record in memory still holds the full defaults, so the
// program can go on with them.
TEST_F(SettingsStoreTest, FailedWriteIsSilentAndKeepsRecord) {
  registry.refuse_create = true;
  store.Load();
  EXPECT_EQ(settings.bytes, Defaults().bytes);
  EXPECT_EQ(Stored(), nullptr);
}

TEST_F(SettingsStoreTest, SaveWritesReservedBytesAsTheyStand) {
  Store(Bytes(OddButValid()));
  store.Load();
  settings.SetEffect(4);
  store.Save();
  SaverSettings expected = OddButValid();
  expected.SetEffect(4);
  EXPECT_EQ(Stored()->data, Bytes(expected));
}

TEST(DeleteSettingsValue, RemovesOnlyTheNamedValue) {
  FakeRegistry registry;
  registry.keys[kSettingsKey]["MY SLIDES"] = FakeValue{kRegBinary, {1}};
  registry.keys[kSettingsKey]["OTHER"] = FakeValue{kRegBinary, {2}};
  // The lower-case path must still reach the upper-case value.
  DeleteSettingsValue(registry, "C:\\WINDOWS\\my slides.scr");
  EXPECT_EQ(registry.keys[kSettingsKey].count("MY SLIDES"), 0u);
  EXPECT_EQ(registry.keys[kSettingsKey].count("OTHER"), 1u);
  DeleteSettingsValue(registry, "C:\\WINDOWS\\Absent.scr");  // no such value: quiet
  FakeRegistry empty;
  DeleteSettingsValue(empty, "C:\\WINDOWS\\my slides.scr");  // no key: quiet, not created
  EXPECT_TRUE(empty.keys.empty());
}

}  // namespace
}  // namespace diascope
