#pragma once
// The dialogs' font: "MS Sans Serif" of the designed height, scaled by the
// DPI. The designed widths were made for that face; where it is missing at a
// scaled size, a stand-in takes its place, at a size whose texts still fit.
#include <windows.h>

#include <functional>

namespace diascope {

constexpr int kFormFontHeight = 11;  // character height in designed pixels

// The caller owns the font. Null only when the system can make no font.
// fits: whether the texts set in a font fit their controls; asked only for a
// stand-in above 96 DPI.
HFONT CreateDialogFont(int designed_height, int dpi, const std::function<bool(HFONT)>& fits);

}  // namespace diascope
