#include "tools/lib/smooth_preview.h"

#include <limits>
#include <stdexcept>

#include "platform/software_canvas.h"
#include "saver/animator_core.h"
#include "saver/frame_pacer.h"
#include "saver/frame_screen.h"
#include "saver/smooth_show.h"
#include "settings/show_options.h"

namespace diascope {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

// Time passes only in the show's waits, at once. A wait past the end ends the
// show there, as a stop ends it in the player.
class ScriptedDisplay : public FrameClock, public FrameWait {
 public:
  int64_t NowNs() override { return now_; }
  void WaitUntil(int64_t at_ns) override {
    if (at_ns > end_) throw EAnimator();
    if (at_ns > now_) now_ = at_ns;
  }
  void EndAt(int64_t at_ns) { end_ = at_ns; }

 private:
  int64_t now_ = 0;
  int64_t end_ = std::numeric_limits<int64_t>::max();
};

class RecordingCanvas : public SoftwareCanvas {
 public:
  RecordingCanvas(Size screen, FrameClock& clock, const std::function<void(const Image&, int64_t)>& frame)
      : SoftwareCanvas(screen.width, screen.height, kWindowColor), clock_(clock), frame_(frame) {}
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override {
    SoftwareCanvas::PutFrame(frame, x, y, clip);
    frame_(Pixels(), clock_.NowNs() / kNsPerMs);
  }

 private:
  FrameClock& clock_;
  const std::function<void(const Image&, int64_t)>& frame_;
};

// The slide, then the one it blends into (itself for the other effects).
class TwoSlides : public SlideShowSource {
 public:
  explicit TwoSlides(const SmoothSlidePreview& preview) : preview_(preview) {}
  int32_t SlideCount() const override { return 2; }
  Picture& Slide(int32_t number) const override {
    return number == 2 && BlendsIntoNext(preview_.settings.effect) ? *preview_.next : *preview_.slide;
  }
  ShowSettings Settings() const override { return preview_.settings; }
  Size ScreenSize() const override { return preview_.screen; }
  bool FullScreen() const override { return true; }

 private:
  const SmoothSlidePreview& preview_;
};

}  // namespace

int64_t PlaySmoothSlide(const SmoothSlidePreview& preview, RandomSource& random,
                        const std::function<void(const Image& frame, int64_t at_ms)>& frame) {
  if (!preview.slide || !preview.next) throw std::invalid_argument("a smooth preview needs its slides");
  SmoothSlidePreview played = preview;
  played.settings.order = kOrderSequential;
  const int32_t effect = preview.settings.effect;
  const bool pans = effect == kEffectPanAndZoom;
  // The rest is the preview's own, except where it paces Pan and Zoom's movement.
  if (!pans) played.settings.sustain_seconds = (preview.rest_ms + 999) / 1000;
  TwoSlides source(played);
  ScriptedDisplay display;
  RecordingCanvas canvas(preview.screen, display, frame);
  FrameScreen screen(canvas);
  AnimationContext context;
  context.canvas = &canvas;
  context.source = &source;
  context.random = &random;
  context.screen = &screen;
  const FramePacing pacing{&display, &display, int64_t{preview.frame_ms} * kNsPerMs, nullptr};
  int64_t end_ns = 0;
  const auto end_now = [&] {
    end_ns = display.NowNs();
    throw EAnimator();
  };
  SmoothShow show(
      context, screen, pacing, [&] { ++context.slide_number; }, [] {},
      [&](SlideStage stage) {
        const bool first = context.slide_number == 1;
        if (stage == SlideStage::kAtRest && first && pans) {
          end_ns = display.NowNs() + int64_t{preview.rest_ms} * kNsPerMs;
          display.EndAt(end_ns);
        }
        // The next slide blended in, or this one gone with the pause after it.
        if (!first && (stage == SlideStage::kAtRest || !BlendsIntoNext(effect))) end_now();
      });
  try {
    show.PlaySlides();
  } catch (const EAnimator&) {
  }
  return end_ns / kNsPerMs;
}

}  // namespace diascope
