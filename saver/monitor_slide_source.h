#pragma once
// The slides as one monitor's show sees them: the program's slides and
// settings, that monitor's size as the screen, and pixels of its own from the
// frames the monitors share.
#include <memory>
#include <vector>

#include "saver/shared_frames.h"
#include "saver/slide_show_source.h"

namespace diascope {

class MonitorSlideSource : public SlideShowSource {
 public:
  // base and frames must outlive this source; base's slides must not change
  // while it lives.
  MonitorSlideSource(const SlideShowSource& base, Size screen, SharedFrames& frames);

  int32_t SlideCount() const override { return int32_t(slides_.size()); }
  Picture& Slide(int32_t number) const override { return *slides_.at(size_t(number - 1)); }
  ShowSettings Settings() const override { return base_.Settings(); }
  Size ScreenSize() const override { return screen_; }
  bool FullScreen() const override { return base_.FullScreen(); }

 private:
  const SlideShowSource& base_;
  Size screen_;
  std::vector<std::unique_ptr<FramePicture>> slides_;
};

}  // namespace diascope
