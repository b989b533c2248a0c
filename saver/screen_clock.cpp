/*
 * Sizes and places a small clock plate in a corner of a show's screen. Look() polls the minute
 * and, when it has changed, has the text drawn as a mask and stores it with ClockPlate's place for
 * that minute; AddTo() copies this overlay onto a frame. Before the first Look() there is no mask,
 * so AddTo() adds nothing. Neither takes a lock, so both calls belong on one thread.
 */
#include "saver/screen_clock.h"

#include <algorithm>
#include <utility>

namespace diascope {

int32_t ClockTextHeight(int32_t monitor_height, int32_t dpi) {
  // Points become pixels at dpi / 72, rounded: 996 / 72 gives 13 at 96 dpi, while a monitor 1080
  // pixels tall asks for 1102 / 45 = 24.
  const int32_t least = (10 * std::max(dpi, 1) + 36) / 72;
  return std::max((std::max(monitor_height, 0) + 22) / 45, least);
}

int32_t ClockDrift(int32_t text_height) { return std::max(text_height / 2, 2); }

CaptionCorner ClockCorner(CaptionSource caption, CaptionCorner caption_corner) {
  return caption != CaptionSource::kNone && caption_corner == CaptionCorner::kTopRight ? CaptionCorner::kTopLeft
                                                                                       : CaptionCorner::kTopRight;
}

Rect ClockPlate(Size screen, Size text, int32_t text_height, CaptionCorner corner, int64_t minute) {
  const int32_t pad_x = text_height / 2, pad_y = text_height / 6;
  const int32_t drift = ClockDrift(text_height);
  // The margin includes the drift, so even at its furthest shift the plate stays one text height
  // from the edges.
  const int32_t margin = text_height + drift;
  const int32_t w = text.width + 2 * pad_x, h = text.height + 2 * pad_y;
  if (text.width <= 0 || w + 2 * margin > screen.width || h + 2 * margin > screen.height) return Rect{};
  // A hop of a few pixels each minute through every place of a small square
  // before any comes again, so no pixel holds the same light for long.
  const uint64_t span = uint64_t(2 * drift + 1);
  // A text height of 24 gives drift 12 and span 25, so the path repeats after 625 minutes. Minute
  // 0 shifts by (-12, -12), minute 1 by (-10, -10), minute 25 by (-12, -11).
  const uint64_t k = uint64_t(minute) % (span * span);
  const uint64_t column = k % span;
  const int32_t dx = int32_t((2 * column) % span) - drift;  // 2 and an odd span share no factor
  const int32_t dy = int32_t((k / span + 2 * column) % span) - drift;
  const bool left = corner == CaptionCorner::kBottomLeft || corner == CaptionCorner::kTopLeft;
  const bool top = corner == CaptionCorner::kTopLeft || corner == CaptionCorner::kTopRight;
  const int32_t x = (left ? margin : screen.width - margin - w) + dx;
  const int32_t y = (top ? margin : screen.height - margin - h) + dy;
  return Rect{x, y, x + w, y + h};
}

ScreenClock::ScreenClock(std::function<int64_t()> minute, std::function<std::string(int64_t minute)> text,
                         TextRaster& raster, Size screen, int32_t dpi, CaptionCorner corner)
    : minute_now_(std::move(minute)), text_(std::move(text)), raster_(raster), screen_(screen), corner_(corner),
      text_height_(ClockTextHeight(screen.height, dpi)) {}

bool ScreenClock::Look() {
  // Looked at on every check for a flag: the text is formatted only when the
  // minute has changed.
  const int64_t minute = minute_now_();
  if (looked_ && minute == minute_) return false;
  looked_ = true;
  minute_ = minute;
  auto mask = std::make_shared<TextMask>(raster_.Draw(text_(minute), text_height_, screen_.width / 2));
  const Rect plate = ClockPlate(screen_, Size{mask->width, mask->height}, text_height_, corner_, minute);
  // Cleared before the fit test, so a plate that does not fit leaves no old time behind; the
  // change is still reported.
  overlay_ = FrameOverlay{};
  if (plate.IsEmpty()) return true;
  const int32_t x = plate.left + text_height_ / 2, y = plate.top + text_height_ / 6;
  overlay_ = FrameOverlay{plate, Rect{x, y, x + mask->width, y + mask->height}, std::move(mask)};
  return true;
}

void ScreenClock::AddTo(FrameDescription& frame) const {
  if (overlay_.mask) frame.overlays.push_back(overlay_);
}

}  // namespace diascope
