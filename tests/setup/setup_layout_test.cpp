/*
 * Checks how the setup form is laid out from its designed outer size, the screen size and the size
 * of an optional title picture. The form grows with a picture larger than the image area, up to a
 * limit set by the screen, is then shortened, and is finally centred.
 */
#include "setup/setup_layout.h"

#include <gtest/gtest.h>

namespace diascope {

// For readable failures.
void PrintTo(const Bounds& b, std::ostream* os) {
  *os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}

namespace {

// A designed outer size as a frame of 6 + 6 by 25 + 6 pixels gives it.
constexpr Size kOuter{271, 172};
constexpr Size kLargeScreen{1920, 1080};

TEST(SetupLayout, NoPictureHidesTheImageAndLiftsEverything) {
  const SetupLayout l = LayOutSetupForm(kOuter, kLargeScreen, std::nullopt);
  EXPECT_FALSE(l.show_title_image);
  EXPECT_EQ(l.name_lbl, (Bounds{8, 12, 106, 13}));   // up 33
  EXPECT_EQ(l.name_box, (Bounds{120, 9, 137, 21}));
  EXPECT_EQ(l.install_btn, (Bounds{8, 46, 75, 25}));  // up 62
  EXPECT_EQ(l.uninstall_btn, (Bounds{96, 46, 75, 25}));
  EXPECT_EQ(l.cancel_btn, (Bounds{184, 46, 75, 25}));
  // The height shrinks by the 62 pixels the buttons rise, from 172 to 110.
  EXPECT_EQ(l.dialog, (Bounds{(1920 - 271) / 2, (1080 - 110) / 2, 271, 110}));
}

TEST(SetupLayout, SmallPictureGrowsNothing) {
  const SetupLayout l = LayOutSetupForm(kOuter, kLargeScreen, Size{100, 20});
  EXPECT_TRUE(l.show_title_image);
  EXPECT_EQ(l.title_image, kTitleImageBounds);
  EXPECT_EQ(l.name_box, kNameBoxBounds);
  EXPECT_EQ(l.install_btn, (Bounds{8, 79, 75, 25}));  // 29 up
  EXPECT_EQ(l.dialog.width, 271);
  EXPECT_EQ(l.dialog.height, 172 - 29);
}

TEST(SetupLayout, LargePictureOnALargeScreen) {
  const SetupLayout l = LayOutSetupForm(kOuter, kLargeScreen, Size{400, 100});
  // The image area is 249 by 25 by design, so this picture adds 151 to the width and 75 to the
  // height: 271 + 151 = 422 and 172 + 75 - 29 = 218.
  EXPECT_EQ(l.title_image, (Bounds{8, 8, 400, 100}));
  EXPECT_EQ(l.name_lbl, (Bounds{8, 120, 106, 13}));
  EXPECT_EQ(l.name_box, (Bounds{120, 117, 288, 21}));
  // A growth of 151 moves the buttons by 75; they go down 75 - 29.
  EXPECT_EQ(l.install_btn, (Bounds{83, 154, 75, 25}));
  EXPECT_EQ(l.uninstall_btn, (Bounds{171, 154, 75, 25}));
  EXPECT_EQ(l.cancel_btn, (Bounds{259, 154, 75, 25}));
  EXPECT_EQ(l.dialog, (Bounds{(1920 - 422) / 2, (1080 - 218) / 2, 422, 218}));
}

TEST(SetupLayout, PictureLargerThanTheScreenStops40PixelsShort) {
  const SetupLayout l = LayOutSetupForm(kOuter, Size{800, 600}, Size{3000, 2000});
  EXPECT_EQ(l.dialog.width, 760);
  EXPECT_EQ(l.dialog.left, 20);
  // Growth in width is capped at 800 - 271 - 40 = 489.
  EXPECT_EQ(l.title_image.width, 249 + 800 - 271 - 40);
  // Heightened to the screen less 40, then shortened by 29.
  EXPECT_EQ(l.dialog.height, 560 - 29);
  EXPECT_EQ(l.dialog.top, (600 - 531) / 2);
}

TEST(SetupLayout, ScreenSmallerThanTheDialogKeepsTheCaptionOnScreen) {
  const SetupLayout l = LayOutSetupForm(kOuter, Size{200, 100}, Size{500, 500});
  EXPECT_EQ(l.title_image, kTitleImageBounds);  // no negative growth
  // Centring would give (200 - 271) / 2, a negative position, so left stops at 0, as does top.
  EXPECT_EQ(l.dialog.left, 0);
  EXPECT_EQ(l.dialog.top, 0);
}

}  // namespace
}  // namespace diascope
