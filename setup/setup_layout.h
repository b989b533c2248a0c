#pragma once
// Where the Setup dialog's controls and the dialog itself go once the title
// picture and the screen are known. Pure arithmetic, so it tests natively.
#include <optional>

#include "platform/geometry.h"

namespace diascope {

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Bounds& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

// The designed dialog, in client pixels.
constexpr int kSetupClientWidth = 265;
constexpr int kSetupClientHeight = 141;
constexpr Bounds kTitleImageBounds{8, 8, 249, 25};
constexpr Bounds kNameLblBounds{8, 45, 106, 13};
constexpr Bounds kNameBoxBounds{120, 42, 137, 21};
constexpr Bounds kInstallBtnBounds{8, 108, 75, 25};
constexpr Bounds kUninstallBtnBounds{96, 108, 75, 25};
constexpr Bounds kCancelBtnBounds{184, 108, 75, 25};
// The buttons always move up this much more than the picture alone asks.
constexpr int kSetupButtonLift = 29;

struct SetupLayout {
  bool show_title_image = false;
  Bounds title_image;
  Bounds name_lbl;
  Bounds name_box;
  Bounds install_btn;
  Bounds uninstall_btn;
  Bounds cancel_btn;
  Bounds dialog;  // outer bounds on the screen
};

// designed_outer: the dialog's designed size with the system's frame;
// picture: the title picture's size, none without one.
SetupLayout LayOutSetupForm(Size designed_outer, Size screen, std::optional<Size> picture);

}  // namespace diascope
