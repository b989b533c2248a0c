#pragma once
// The clock on a smooth show's screen: the viewer's own time (and date), small,
// in a corner, moved a little every minute so that it never burns in. Its text
// is drawn once a minute and laid over each frame as an overlay.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "payload/show_options_block.h"
#include "platform/geometry.h"
#include "platform/text_raster.h"
#include "saver/frame_description.h"

namespace diascope {

// The clock's line height: in proportion to the monitor, smaller than a
// caption's, and never below 10 points.
int32_t ClockTextHeight(int32_t monitor_height, int32_t dpi);

// The most the clock moves from its corner's place, each way.
int32_t ClockDrift(int32_t text_height);

// Where the plate stands in minute `minute` (minutes since any fixed moment)
// for text of `text` size on a screen of `screen` size: a corner's place,
// shifted by up to ClockDrift in each direction, chosen from the minute, and
// always whole on the screen. Empty when the screen is too small.
Rect ClockPlate(Size screen, Size text, int32_t text_height, CaptionCorner corner, int64_t minute);

// The corner the clock takes: the top right, or the top left when captions
// stand in the top right.
CaptionCorner ClockCorner(CaptionSource caption, CaptionCorner caption_corner);

class ScreenClock {
 public:
  // minute: the minute now (since any fixed moment), asked at every look;
  // text: that minute in the viewer's format, asked only when it changed.
  // raster must outlive the clock.
  ScreenClock(std::function<int64_t()> minute, std::function<std::string(int64_t minute)> text, TextRaster& raster,
              Size screen, int32_t dpi, CaptionCorner corner);

  // Looks at the time; true when the minute has changed since the last look
  // (the clock then shows the new one). The first look is always a change.
  bool Look();
  // Lays the clock as it stands over the frame.
  void AddTo(FrameDescription& frame) const;

 private:
  std::function<int64_t()> minute_now_;
  std::function<std::string(int64_t)> text_;
  TextRaster& raster_;
  Size screen_;
  CaptionCorner corner_;
  int32_t text_height_;
  bool looked_ = false;
  int64_t minute_ = 0;
  FrameOverlay overlay_;
};

}  // namespace diascope
