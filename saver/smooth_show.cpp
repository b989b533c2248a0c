/*
 * Plays a smooth show as one endless loop of slides: choose, place, prepare the pixels, bring in,
 * sustain, and take out unless the next slide blends over it. All motion goes through Animate,
 * which asks for a frame description at each moment, composes it and presents it on time.
 * WaitUntil is where the stop and pause flags act on the waits, so a stop leaves the loop as
 * EAnimator. current_ holds the slide at rest, ahead_ a decode made during the sustain, and last_
 * the frame to redraw under a changed clock.
 */
#include "saver/smooth_show.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "saver/animation_engine.h"
#include "saver/pair_picture.h"
#include "saver/screen_clock.h"
#include "saver/slide_captions.h"
#include "saver/slide_placement.h"
#include "saver/slide_show_source.h"
#include "saver/transition_effects.h"
#include "settings/show_options.h"

namespace diascope {
namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// How often a wait looks at the flags: well inside the classic steps' slice,
// so a key ends a smooth show at least as fast.
constexpr int64_t kFlagCheckNs = 50 * kNsPerMs;
constexpr int32_t kSmoothEffects = 10;

Size SizeOf(const Rect& r) { return Size{r.right - r.left, r.bottom - r.top}; }

// PrepareNext and DecodeAhead both size their pixels here, so a decode made ahead can match the
// one asked for later.
Size PreparedSize(const Rect& drawn, int32_t effect) {
  return effect == kEffectPanAndZoom ? PanZoomPreparedSize(SizeOf(drawn)) : SizeOf(drawn);
}

uint32_t Seed(RandomSource& random) { return uint32_t(random.Below(INT32_MAX)); }

}  // namespace

int32_t ChooseSmoothEffect(uint8_t configured, int32_t current_effect, RandomSource& random) {
  int32_t e = configured;
  if (e == kEffectRandom) {
    e = 1 + random.Below(kSmoothEffects);
    // A repeat moves on to the next number, and the last wraps to the first: 4 drawn after 4 gives
    // 5, and 10 after 10 gives 10 % 10 + 1 = 1.
    if (e == current_effect) e = e % kSmoothEffects + 1;
  }
  return e >= 1 && e <= kSmoothEffects ? e : kEffectCut;
}

bool BlendsIntoNext(int32_t effect) { return effect == kEffectCrossFade || effect == kEffectPanAndZoom; }

int32_t SmoothTransitionMs(int32_t effect, bool in, int32_t duration_ms) {
  if (effect == kEffectCut) return 0;
  if (!in && (effect == kEffectSlideLeftRight || effect == kEffectSlideTopBottom)) return 0;
  return std::max(duration_ms, 0);
}

Rect SmoothShow::CaptionArea(const HeldSlide& slide) {
  const Rect whole{0, 0, slide.pixels->width, slide.pixels->height};
  if (!slide.pans) return whole;
  // The views move straight from start to end, so what both show is shown
  // all the way.
  const SourceRect& a = slide.path.start;
  const SourceRect& b = slide.path.end;
  // Rounded inwards, so that no caption pixel falls outside either view: left edges 10.2 and 4.7
  // give 11, right edges 300.8 and 290.5 give 290.
  return Intersect(whole, Rect{int32_t(std::ceil(std::max(a.left, b.left))), int32_t(std::ceil(std::max(a.top, b.top))),
                              int32_t(std::floor(std::min(a.right, b.right))),
                              int32_t(std::floor(std::min(a.bottom, b.bottom)))});
}

SlideView SmoothShow::HeldSlide::ViewAt(double t) const {
  // With no slide held the view is empty, which lets the first slide of a show cross-fade in from
  // the bare background.
  if (!pixels) return SlideView{};
  return SlideView{screen, pans ? PanZoomView(path, t) : WholePicture(Size{pixels->width, pixels->height})};
}

SmoothShow::SmoothShow(AnimationContext& context, FrameSink& screen, const FramePacing& pacing,
                       std::function<void()> choose_slide, std::function<void()> in_step,
                       std::function<void(SlideStage)> stage)
    : context_(context), screen_(screen), pacing_(pacing), choose_slide_(std::move(choose_slide)),
      in_step_(std::move(in_step)), stage_(std::move(stage)) {}

void SmoothShow::PlaySlides() {
  const SlideShowSource& source = *context_.source;
  for (;;) {
    // Asked at every turn, since the source may run out of slides while the show is playing.
    if (source.SlideCount() < 1) throw Exception("No slides");
    const ShowSettings settings = source.Settings();
    const int32_t duration = TransitionDurationMs(settings.transition_tenths);
    choose_slide_();
    Tell(SlideStage::kComingIn);
    PlaceSlide(context_);
    // An effect set in the context beforehand wins over the settings. The exchange puts 0 back, so
    // it serves one slide only.
    const int32_t effect = context_.next_effect != 0
                               ? std::exchange(context_.next_effect, 0)
                               : ChooseSmoothEffect(settings.effect, context_.current_effect, *context_.random);
    context_.current_effect = effect;
    // Must follow PlaceSlide, because the pixels are prepared for the size of slide_rect. It comes
    // before in_step_ so that the decoding is done by the time the shows start together.
    HeldSlide next = PrepareNext(effect);
    in_step_();
    BringIn(next, duration);
    current_ = std::move(next);
    Tell(SlideStage::kAtRest);
    Sustain(int64_t{settings.sustain_seconds} * 1000);
    // A slide that blends stays in current_ and on the screen, and the next BringIn starts from
    // it.
    if (!BlendsIntoNext(current_.effect)) {
      Tell(SlideStage::kGoingOut);
      TakeOut(duration);
      WaitUntil(NowNs() + kAfterSlideMs * kNsPerMs);
    }
  }
}

SmoothShow::HeldSlide SmoothShow::PrepareNext(int32_t effect) {
  const Picture& picture = ShownSlide(context_);
  HeldSlide next;
  next.screen = context_.slide_rect;
  next.effect = effect;
  next.pans = effect == kEffectPanAndZoom;
  const Size size = PreparedSize(next.screen, effect);
  // The early decode is used only for this very picture at this very size; a changed window or a
  // different effect size means decoding again.
  if (ahead_.picture == &picture && ahead_.size.width == size.width && ahead_.size.height == size.height) {
    next.pixels = std::move(ahead_.pixels);
  }
  // Dropped whether it was used or not, so an unused decode doesn't stay in memory through the
  // next slide.
  ahead_ = DecodedAhead{};
  if (!next.pixels) next.pixels = Decode(picture, size);
  // Chosen before the caption is drawn, because CaptionArea needs both ends of the path.
  if (next.pans) next.path = ChoosePanZoom(SizeOf(next.screen), Seed(*context_.random));
  if (context_.captions) {
    next.pixels = context_.captions->Captioned(
        ShownCaptionParts(context_, picture, Size{next.pixels->width, next.pixels->height}, CaptionArea(next)), next.pixels);
  }
  return next;
}

std::shared_ptr<const Image> SmoothShow::Decode(const Picture& picture, Size size) {
  // A pause leaves the decode going: the show holds still under the prompt
  // and goes on from where it was.
  try {
    return picture.DecodeShared(DecodeForDrawing(size.width, size.height, &AnimatorNotStopped()));
  } catch (const EDecodeCancelled&) {
    // A cancelled decode ends the show with the same exception as a stop noticed in WaitUntil.
    throw EAnimator();
  }
}

void SmoothShow::DecodeAhead() {
  const SlideShowSource& source = *context_.source;
  const ShowSettings settings = source.Settings();
  // Only sequential order tells the next slide without drawing from the deck or the random source.
  if (settings.order != kOrderSequential || source.SlideCount() < 1) return;
  // Stands in for the context's random source, so that this early placement takes no numbers from
  // it. If the real placement comes out at another size, PrepareNext decodes afresh.
  NoRandom no_random;
  const Picture& picture = TurnSlide(context_, NextTurnInOrder(context_));
  // Random effects are drawn at the slide's turn; until then the likely size.
  const int32_t effect = settings.effect == kEffectPanAndZoom ? kEffectPanAndZoom : kEffectCut;
  const Size size = PreparedSize(PlaceOnWindow(context_, picture, no_random), effect);
  try {
    ahead_ = DecodedAhead{&picture, size, Decode(picture, size)};
  } catch (const EAnimator&) {
    // Caught ahead of the general handler so that a stop still ends the show, while a picture that
    // fails to decode does not disturb the slide now resting.
    throw;
  } catch (const std::exception&) {
    // Its own turn decodes it again and ends the show there.
  }
}

void SmoothShow::BringIn(const HeldSlide& next, int32_t duration_ms) {
  TransitionScene scene;
  scene.effect = next.effect;
  scene.next = next.ViewAt(0);
  scene.duration_ms = duration_ms;
  scene.background = kWindowColor;
  scene.seed = Seed(*context_.random);
  const int32_t length = SmoothTransitionMs(next.effect, true, duration_ms);
  if (BlendsIntoNext(next.effect)) {
    // The blend begins from the view where the old slide's movement ended, so the picture doesn't
    // jump.
    scene.current = current_.ViewAt(1);
  } else if (current_.Shown()) {
    // The slide before blends into nothing before this one comes in alone.
    TransitionScene fade = scene;
    fade.effect = kEffectCrossFade;
    fade.current = current_.ViewAt(1);
    // An empty next view leaves the whole of the old slide to be faded to the background.
    fade.next = SlideView{};
    Animate(duration_ms, [&](double t) { return DescribeTransition(fade, t); }, current_.pixels, nullptr);
  }
  // What the blend starts from is held until it ends; anything else goes now.
  const std::shared_ptr<const Image> from = BlendsIntoNext(next.effect) ? current_.pixels : nullptr;
  // Emptied before the new slide moves, leaving from as the owner of the old pixels during a
  // blend. PlaySlides puts the new slide here afterwards.
  current_ = HeldSlide{};
  Animate(length, [&](double t) { return DescribeTransition(scene, t); }, from, next.pixels);
}

void SmoothShow::Sustain(int64_t sustain_ms) {
  const int64_t began = NowNs();
  // The slide rests a frame before the decode, so that it is seen at once.
  WaitUntil(began + pacing_.refresh_ns);
  DecodeAhead();
  // Counted from the start of the sustain, so the decode uses up part of it: if 1200 ms of 5000
  // have gone, the pan runs for the remaining 3800.
  const int64_t end = began + sustain_ms * kNsPerMs;
  if (!current_.pans) {
    WaitUntil(end);
    return;
  }
  // Pan and Zoom moves from where the decode left it, eased from rest.
  const int64_t left_ms = std::max<int64_t>(end - NowNs(), 0) / kNsPerMs;
  const HeldSlide& held = current_;
  // If the decode outlasted the sustain, left_ms is 0 and the pan is cut down to the single frame
  // Animate always draws.
  Animate(left_ms,
          [&](double t) { return DescribePanZoomSustain(held.screen, held.path, t, kWindowColor); },
          held.pixels, nullptr);
}

void SmoothShow::TakeOut(int32_t duration_ms) {
  // A slide goes out with the effect it came in with.
  const int32_t effect = current_.effect;
  TransitionScene scene;
  scene.effect = effect;
  scene.in = false;
  // Only slides that don't blend come here, and those don't pan, so this view is the whole
  // picture.
  scene.current = current_.ViewAt(1);
  scene.duration_ms = duration_ms;
  scene.background = kWindowColor;
  scene.seed = Seed(*context_.random);
  Animate(SmoothTransitionMs(effect, false, duration_ms), [&](double t) { return DescribeTransition(scene, t); },
          current_.pixels, nullptr);
  current_ = HeldSlide{};
}

void SmoothShow::Animate(int64_t length_ms, const std::function<FrameDescription(double)>& describe,
                         const std::shared_ptr<const Image>& current, const std::shared_ptr<const Image>& next) {
  FramePacer pacer(*pacing_.clock, pacing_.refresh_ns, std::max<int64_t>(length_ms, 0) * kNsPerMs);
  // The test comes last so that even a length of 0 draws one frame, which is how Cut puts its
  // slide up.
  do {
    const int64_t at = pacer.NextFrameAt();
    if (context_.clock) context_.clock->Look();
    FrameDescription frame = describe(pacer.FractionAt(at));
    if (context_.clock) {
      // Kept, with only the pixels it shows, so that the clock's minute can
      // be drawn over it again while nothing moves.
      last_ = LastFrame{frame, Shows(frame, LayerPicture::kCurrent) ? current : nullptr,
                        Shows(frame, LayerPicture::kNext) ? next : nullptr, true};
      context_.clock->AddTo(frame);
    }
    // Composed before the wait, so that only presenting is left to do when the frame's time comes.
    screen_.Compose(frame, current, next);
    // The pacer is told how long a pause lasted, so that the motion goes on from where it stopped
    // instead of leaping ahead.
    pacer.Delay(WaitUntil(at));
    screen_.Present();
  } while (!pacer.Finished());
}

bool SmoothShow::Shows(const FrameDescription& frame, LayerPicture picture) {
  return std::any_of(frame.layers.begin(), frame.layers.end(),
                     [picture](const FrameLayer& l) { return l.picture == picture && l.opacity != 0; });
}

void SmoothShow::RedrawForClock() {
  if (!context_.clock || !last_.held || !context_.clock->Look()) return;
  FrameDescription frame = last_.description;
  context_.clock->AddTo(frame);
  screen_.Compose(frame, last_.current, last_.next);
  screen_.Present();
}

int64_t SmoothShow::WaitUntil(int64_t at_ns) {
  int64_t held = 0;
  for (;;) {
    // Looked at before the pause flag, so that a stop also ends a paused show: HoldWhilePaused
    // returns on a stop and the loop comes back here.
    if (StopSemaphore.load() != 0) throw EAnimator();
    if (PauseSemaphore.load() != 0) {
      held += HoldWhilePaused();
      continue;
    }
    RedrawForClock();
    const int64_t now = NowNs();
    // Pauses push the target back: a wait with 30 ms left that is then paused for 2 seconds still
    // has its 30 ms to run.
    if (now >= at_ns + held) return held;
    // Sleeps at most one flag check at a time, so a long sustain still notices the flags and the
    // clock's new minute.
    pacing_.wait->WaitUntil(std::min(at_ns + held, now + kFlagCheckNs));
  }
}

int64_t SmoothShow::HoldWhilePaused() {
  const int64_t began = NowNs();
  while (PauseSemaphore.load() != 0 && StopSemaphore.load() == 0) pacing_.wait->WaitUntil(NowNs() + kFlagCheckNs);
  return NowNs() - began;
}

}  // namespace diascope
