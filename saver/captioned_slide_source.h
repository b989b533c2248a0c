#pragma once
// A show's slide source with captions on its slides: everything else as the
// source it wraps gives it.
#include <memory>
#include <utility>

#include "saver/slide_captions.h"
#include "saver/slide_show_source.h"

namespace diascope {

class CaptionedSlideSource final : public SlideShowSource {
 public:
  // base must outlive this source unless it is the one given to own.
  CaptionedSlideSource(const SlideShowSource& base, std::unique_ptr<SlideShowSource> own,
                       std::unique_ptr<SlideCaptions> captions)
      : base_(base), own_(std::move(own)), captions_(std::move(captions)) {}

  int32_t SlideCount() const override { return base_.SlideCount(); }
  Picture& Slide(int32_t number) const override { return base_.Slide(number); }
  ShowSettings Settings() const override { return base_.Settings(); }
  Size ScreenSize() const override { return base_.ScreenSize(); }
  bool FullScreen() const override { return base_.FullScreen(); }
  SlideCaptions* Captions() const override { return captions_.get(); }

 private:
  const SlideShowSource& base_;
  std::unique_ptr<SlideShowSource> own_;
  std::unique_ptr<SlideCaptions> captions_;
};

}  // namespace diascope
