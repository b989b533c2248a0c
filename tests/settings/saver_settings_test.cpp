/*
 * Checks how a program path becomes the name of its settings value, how the typed setters lay a
 * record out in 24 bytes, and which of those bytes ResetSettings writes. Two of the reset tests
 * start from a record filled with 0xAA, so a byte that the reset leaves alone still reads 0xAA
 * afterwards.
 */
#include "settings/saver_settings.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

TEST(SettingsValueName, FromPath) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\WINDOWS\\My Slides.scr", "MY SLIDES"},
      {"C:\\WINDOWS\\Slides.new.scr", "SLIDES.NEW"},       // the last full stop counts
      {"C:\\SAVERS.OLD\\SLIDES", "unknown"},               // a dot in a folder is not used
      {"C:\\WINDOWS\\.scr", ""},                           // the key's unnamed value
      {"Slides.scr", "unknown"},                           // no backslash
      {"", "unknown"},
      {"C:\\x\\\xE9t\xE9-z{}.scr", "\xE9T\xE9-Z{}"},       // only a..z are folded
      {"C:\\WINDOWS\\SAMP~CKB.SCR", "SAMP~CKB"},           // taken as given
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsValueName(c.path), c.name) << c.path;
  // Both paths give "SHOW", so a path typed in another case leads to the same stored settings.
  EXPECT_EQ(SettingsValueName("C:\\a\\Show.scr"), SettingsValueName("C:\\a\\sHOW.scr"));
}

// The six values differ from one another and from zero, so a skipped or swapped field shows up in
// the reset tests.
PayloadDefaults SampleDefaults() {
  PayloadDefaults d;
  d.SetTransitionTime(15);
  d.SetSustainTime(7);
  d.SetWebJumpKey(0x7B);
  d.SetEffect(5);
  d.SetScaling(2);
  d.SetOrder(1);
  return d;
}

SaverSettings FilledWith(uint8_t byte) {
  SaverSettings s;
  s.bytes.fill(byte);
  return s;
}

TEST(SaverSettings, LayoutIsLittleEndianAtFixedOffsets) {
  SaverSettings s;
  s.SetMagic(kSettingsMagic);
  s.SetPasswordDigest(0xAF8CB16D);
  // A negative number is stored in two's complement: -2 fills bytes 8 to 11 as FE FF FF FF, and
  // the key -3 fills bytes 16 and 17 as FD FF. Both getters must extend the sign.
  s.SetTransitionTime(-2);
  s.SetSustainTime(60);
  s.SetWebJumpKey(-3);
  s.SetEffect(8);
  s.SetScaling(3);
  s.SetOrder(1);
  const std::array<uint8_t, 24> expected = {0xE4, 0xE0, 0x30, 0x01, 0x6D, 0xB1, 0x8C, 0xAF,
                                            0xFE, 0xFF, 0xFF, 0xFF, 60,   0,    0,    0,
                                            0xFD, 0xFF, 8,    3,    1,    0,    0,    0};
  EXPECT_EQ(s.bytes, expected);
  EXPECT_EQ(s.TransitionTime(), -2);
  EXPECT_EQ(s.WebJumpKey(), -3);
}

TEST(ResetSettings, FullSetsEverythingButReservedBytes) {
  SaverSettings s = FilledWith(0xAA);
  ResetSettings(s, SampleDefaults(), true);
  EXPECT_EQ(s.Magic(), kSettingsMagic);
  EXPECT_EQ(s.PasswordDigest(), 0u);
  EXPECT_EQ(s.WebJumpKey(), 0x7B);
  EXPECT_EQ(s.TransitionTime(), 15);
  EXPECT_EQ(s.SustainTime(), 7);
  EXPECT_EQ(s.Effect(), 5);
  EXPECT_EQ(s.Scaling(), 2);
  EXPECT_EQ(s.Order(), 1);
  // Bytes 21 to 23 come after the last field, the order at byte 20.
  EXPECT_EQ(s.bytes[21], 0xAA);
  EXPECT_EQ(s.bytes[22], 0xAA);
  EXPECT_EQ(s.bytes[23], 0xAA);
}

TEST(ResetSettings, PartialKeepsMagicPasswordKeyAndReserved) {
  SaverSettings s = FilledWith(0xAA);
  ResetSettings(s, SampleDefaults(), false);
  EXPECT_EQ(s.Magic(), 0xAAAAAAAAu);
  EXPECT_EQ(s.PasswordDigest(), 0xAAAAAAAAu);
  // The cast turns 0xAAAA into -21846, the signed value the getter returns.
  EXPECT_EQ(s.WebJumpKey(), int16_t(0xAAAA));
  EXPECT_EQ(s.TransitionTime(), 15);
  EXPECT_EQ(s.SustainTime(), 7);
  EXPECT_EQ(s.Effect(), 5);
  EXPECT_EQ(s.Scaling(), 2);
  EXPECT_EQ(s.Order(), 1);
  EXPECT_EQ(s.bytes[21], 0xAA);
}

// ResetSettings does not clamp. The effect of 200 also shows that its byte is read back as
// unsigned.
TEST(ResetSettings, CopiesOutOfRangeDefaultsAsTheyStand) {
  PayloadDefaults d = SampleDefaults();
  d.SetTransitionTime(-40);
  d.SetSustainTime(1000);
  d.SetEffect(200);
  SaverSettings s;
  ResetSettings(s, d, false);
  EXPECT_EQ(s.TransitionTime(), -40);
  EXPECT_EQ(s.SustainTime(), 1000);
  EXPECT_EQ(s.Effect(), 200);
}

}  // namespace
}  // namespace diascope
