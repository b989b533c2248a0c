/*
 * Checks the two decisions between drawing on the card and in software, one made before the card
 * is tried and one after. Both answer with the reason for software as text, and an empty text
 * means the card may be used.
 */
#include "saver/frame_path.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

TEST(FramePath, TheCardIsTriedOnlyForASmoothFullScreenShowNotForcedAway) {
  struct Case {
    ShowSurface surface;
    std::string expected;
  };
  const Case cases[] = {
      {{true, false, false}, ""},
      {{false, false, false}, "classic motion"},
      {{true, true, false}, "preview"},
      {{true, false, true}, "forced by Frames\\Software"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoftwareBeforeCard(c.surface), c.expected)
        << c.surface.smooth << c.surface.preview << c.surface.software_forced;
  }
}

TEST(FramePath, TheCardRunsOnlyWhenEveryStepSucceededAtLevelTenOrAbove) {
  struct Case {
    CardAnswer answer;
    std::string expected;
  };
  // 0xa000 is the lowest level accepted here; for one below it the reason spells the level in hex.
  const Case cases[] = {
      {{"", 0xb000}, ""},
      {{"", 0xa000}, ""},
      {{"", 0x9300}, "feature level 9300"},
      {{"no device", 0}, "no device"},
      // A step that failed after the device was made is what the trace names.
      {{"shaders not compiled", 0xb000}, "shaders not compiled"},
  };
  for (const Case& c : cases) EXPECT_EQ(SoftwareAfterCard(c.answer), c.expected) << c.answer.feature_level;
}

}  // namespace
}  // namespace diascope
