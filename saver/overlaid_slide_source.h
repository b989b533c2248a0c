#pragma once
// A show's slide source with captions on its slides or a clock over its
// frames: everything else as the source it wraps gives it.
#include <memory>
#include <utility>

#include "saver/screen_clock.h"
#include "saver/slide_captions.h"
#include "saver/slide_show_source.h"

namespace diascope {

class OverlaidSlideSource final : public SlideShowSource {
 public:
  // base must outlive this source unless it is the one given to own; either
  // of captions and clock may be null.
  OverlaidSlideSource(const SlideShowSource& base, std::unique_ptr<SlideShowSource> own,
                      std::unique_ptr<SlideCaptions> captions, std::unique_ptr<ScreenClock> clock)
      : base_(base), own_(std::move(own)), captions_(std::move(captions)), clock_(std::move(clock)) {}

  int32_t SlideCount() const override { return base_.SlideCount(); }
  Picture& Slide(int32_t number) const override { return base_.Slide(number); }
  ShowSettings Settings() const override { return base_.Settings(); }
  Size ScreenSize() const override { return base_.ScreenSize(); }
  bool FullScreen() const override { return base_.FullScreen(); }
  SlideCaptions* Captions() const override { return captions_.get(); }
  ScreenClock* OnScreenClock() const override { return clock_.get(); }

 private:
  const SlideShowSource& base_;
  std::unique_ptr<SlideShowSource> own_;
  std::unique_ptr<SlideCaptions> captions_;
  std::unique_ptr<ScreenClock> clock_;
};

}  // namespace diascope
