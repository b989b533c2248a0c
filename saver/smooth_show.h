#pragma once
// A smooth show: every transition, and Pan and Zoom's sustain, drawn as frames
// paced to the display through the frame pipeline, the last one kept on the
// screen. The classic steps are the animation engine's own.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "saver/animator_core.h"
#include "saver/frame_pacer.h"
#include "saver/frame_sink.h"
#include "saver/pan_and_zoom.h"
#include "saver/smooth_effects.h"

namespace diascope {

// Effect a slide of a smooth show comes in with (and goes out with): Random
// draws from all ten, never the one just shown; 11..255 give Cut.
int32_t ChooseSmoothEffect(uint8_t configured, int32_t current_effect, RandomSource& random);

// True for the effects whose slide stays until the next one blends over it;
// the others take their slide out on their own.
bool BlendsIntoNext(int32_t effect);

// How long a smooth transition runs: Cut, and the slides on their way out,
// are over at once, as in their classic steps.
int32_t SmoothTransitionMs(int32_t effect, bool in, int32_t duration_ms);

// Where the context's slide is, for one who watches the show: a slide that
// blends into the next goes as the next comes in.
enum class SlideStage { kComingIn, kAtRest, kGoingOut };

class SmoothShow {
 public:
  // choose_slide sets the context's next slide (and, in step with other
  // shows, its effect); in_step returns when the other shows are ready to
  // bring theirs in too; stage, when given, is told as each slide comes in,
  // is in and goes. Everything passed in must outlive the show.
  SmoothShow(AnimationContext& context, FrameSink& screen, const FramePacing& pacing,
             std::function<void()> choose_slide, std::function<void()> in_step,
             std::function<void(SlideStage)> stage = nullptr);

  // Plays slide after slide until the stop flag ends it with EAnimator. The
  // pause flag holds the frame on the screen and the motion where it is.
  void PlaySlides();

 private:
  // A slide on the screen and the pixels it is drawn from.
  struct HeldSlide {
    std::shared_ptr<const Image> pixels;
    Rect screen;
    bool pans = false;
    PanZoomPath path;
    int32_t effect = 0;
    bool Shown() const { return pixels != nullptr; }
    // Where its view is at fraction t of its sustain.
    SlideView ViewAt(double t) const;
  };
  // The next slide of a sequential show, decoded during the sustain.
  struct DecodedAhead {
    const Picture* picture = nullptr;
    Size size;
    std::shared_ptr<const Image> pixels;
  };

  HeldSlide PrepareNext(int32_t effect);
  // Where a slide's caption goes in its prepared pixels: inside what every
  // frame of the slide shows.
  static Rect CaptionArea(const HeldSlide& slide);
  std::shared_ptr<const Image> Decode(const Picture& picture, Size size);
  void DecodeAhead();
  void BringIn(const HeldSlide& next, int32_t duration_ms);
  void Sustain(int64_t sustain_ms);
  void TakeOut(int32_t duration_ms);
  // Frames of describe(t) for length_ms, t from 0 to 1 by the clock.
  void Animate(int64_t length_ms, const std::function<FrameDescription(double)>& describe,
               const std::shared_ptr<const Image>& current, const std::shared_ptr<const Image>& next);
  // Whether a layer of the frame shows that picture.
  static bool Shows(const FrameDescription& frame, LayerPicture picture);
  // Puts the last frame up again with the clock when its minute has changed.
  void RedrawForClock();
  // Waits until at_ns (put later by any pause) and returns how long pauses held it.
  int64_t WaitUntil(int64_t at_ns);
  // Holds while paused; how long it held.
  int64_t HoldWhilePaused();
  int64_t NowNs() { return pacing_.clock->NowNs(); }
  void Tell(SlideStage stage) {
    if (stage_) stage_(stage);
  }

  AnimationContext& context_;
  FrameSink& screen_;
  const FramePacing pacing_;
  std::function<void()> choose_slide_;
  std::function<void()> in_step_;
  std::function<void(SlideStage)> stage_;
  HeldSlide current_;
  DecodedAhead ahead_;
  // The last frame drawn, without the clock; only while a clock is shown.
  struct LastFrame {
    FrameDescription description;
    std::shared_ptr<const Image> current;
    std::shared_ptr<const Image> next;
    bool held = false;
  } last_;
};

}  // namespace diascope
