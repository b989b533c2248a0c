#pragma once
// Text through GDI: the system's font drawn into a 32-bit DIB section with
// grey anti-aliasing, read back as coverage. ANSI calls: the text is in the
// show's code page, as the player's other text is.
#include <windows.h>

#include "platform/text_raster.h"

namespace diascope {

class GdiTextRaster final : public TextRaster {
 public:
  // Safe on several threads at once: each call makes its own DC and font.
  TextMask Draw(const std::string& text, int32_t pixel_height, int32_t max_width) override;
};

// The date in the viewer's long date format and language ("12 May 2024");
// empty when the system cannot format it.
std::string LongDateText(uint16_t year, uint8_t month, uint8_t day);

// The local time now in minutes since 1601.
int64_t LocalMinuteNow();
// Such a minute's time (after its date, when asked) in the viewer's own short
// formats, without seconds.
std::string LocalClockText(int64_t minute, bool with_date);

}  // namespace diascope
