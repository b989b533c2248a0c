/*
 * Wraps each of the base's slides, at construction, in a picture of its own that draws on the
 * shared frames.
 */
#include "saver/monitor_slide_source.h"

namespace diascope {

MonitorSlideSource::MonitorSlideSource(const SlideShowSource& base, Size screen, SharedFrames& frames)
    : base_(base), screen_(screen) {
  const int32_t count = base.SlideCount();
  // Slides are numbered from 1, so slide n lands at index n - 1, where Slide() looks.
  for (int32_t number = 1; number <= count; ++number) {
    slides_.push_back(std::make_unique<FramePicture>(base.Slide(number), frames));
  }
}

}  // namespace diascope
