/*
 * Lays out the dialog by adding one width growth and one height shift to the designed bounds. The
 * name row takes the shift first, then the buttons take it with their extra lift, and the dialog's
 * size and centring come last from the same two sums, so the order of the steps matters.
 */
#include "setup/setup_layout.h"

#include <algorithm>

namespace diascope {

namespace {

// The upper limit is applied first, so a negative limit on a small screen gives 0 and not a
// negative growth.
int Clamp(int x, int limit) { return std::max(0, std::min(x, limit)); }

// Halving rounded down, also for a negative difference.
int HalfDown(int x) { return x >= 0 ? x / 2 : -((-x + 1) / 2); }

Bounds Moved(Bounds b, int dx, int dy) {
  b.left += dx;
  b.top += dy;
  return b;
}

}  // namespace

SetupLayout LayOutSetupForm(Size designed_outer, Size screen, std::optional<Size> picture) {
  const int w = designed_outer.width;
  const int h = designed_outer.height;
  SetupLayout layout;
  layout.title_image = kTitleImageBounds;
  int dx = 0;
  int dy = 0;
  if (picture) {
    dx = Clamp(picture->width - kTitleImageBounds.width, screen.width - w - 40);
    dy = Clamp(picture->height - kTitleImageBounds.height, screen.height - h - 40);
    layout.show_title_image = true;
    layout.title_image.width += dx;
    layout.title_image.height += dy;
  } else {
    // Without a picture the rows close up by 8 + 25 = 33: the name label goes from 45 to 12 and
    // the buttons, lifted 29 more, from 108 to 46.
    dy = -(kTitleImageBounds.top + kTitleImageBounds.height);
  }
  layout.name_lbl = Moved(kNameLblBounds, 0, dy);
  layout.name_box = Moved(kNameBoxBounds, 0, dy);
  layout.name_box.width += dx;
  dy -= kSetupButtonLift;
  const int shift = HalfDown(dx);
  layout.install_btn = Moved(kInstallBtnBounds, shift, dy);
  layout.uninstall_btn = Moved(kUninstallBtnBounds, shift, dy);
  layout.cancel_btn = Moved(kCancelBtnBounds, shift, dy);
  layout.dialog.width = w + dx;
  layout.dialog.height = h + dy;
  // On a screen smaller than the dialog the caption bar stays on the screen,
  // where it can still be dragged.
  layout.dialog.left = std::max(0, HalfDown(screen.width - layout.dialog.width));
  layout.dialog.top = std::max(0, HalfDown(screen.height - layout.dialog.height));
  return layout;
}

}  // namespace diascope
