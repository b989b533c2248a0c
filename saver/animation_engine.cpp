#include "saver/animation_engine.h"

#include <algorithm>

#include "saver/show_lockstep.h"
#include "saver/slide_placement.h"
#include "saver/smooth_show.h"
#include "saver/transition_effects.h"
#include "settings/show_options.h"

namespace diascope {

namespace {

int32_t SustainMs(int32_t seconds) {
  const int64_t ms = int64_t{seconds} * 1000;
  if (ms > INT32_MAX) return INT32_MAX;
  if (ms < INT32_MIN) return INT32_MIN;
  return int32_t(ms);
}

// The sustain: the next slide is decoded ahead in sequential order, and the
// wait is whatever of the time is left.
void Sustain(AnimationContext& context, int32_t milliseconds) {
  Sleeper& sleeper = *context.sleeper;
  if (milliseconds <= 0 || context.source->Settings().order != 0) return AnimatorWait(milliseconds, sleeper);
  const int64_t began = sleeper.NowMs();
  // The slide rests one slice before the decode starts: a host that presents
  // what this thread drew only while it waits (Wine does) shows it then, not
  // after a decode of seconds.
  AnimatorWait(std::min(milliseconds, kAnimatorSliceMs), sleeper);
  DecodeAhead(context);
  const int64_t spent = sleeper.NowMs() - began;
  AnimatorWait(spent >= milliseconds ? 0 : int32_t(milliseconds - spent), sleeper);
}

}  // namespace

void DecodeAhead(AnimationContext& context) {
  const SlideShowSource& source = *context.source;
  const int32_t count = source.SlideCount();
  if (count < 1) return;
  NoRandom no_random;
  Picture& next = TurnSlide(context, NextTurnInOrder(context));
  try {
    PrepareSlide(context, next, PlaceOnWindow(context, next, no_random));
  } catch (const EAnimator&) {
    throw;
  } catch (const std::exception&) {
    // Its own transition decodes it again and ends the show there, as without
    // the decode ahead.
  }
}

void ClearWindow(AnimationContext& context, int32_t pause_ms) {
  if (context.screen) {
    context.screen->Clear(kWindowColor);
  } else {
    const Size size = context.canvas->ClientSize();
    context.canvas->FillRect(Rect{0, 0, size.width, size.height}, kWindowColor);
  }
  if (pause_ms > 0) context.sleeper->Sleep(pause_ms);
}

int32_t ChooseNextSlide(int32_t current, int32_t count, uint8_t order, RandomSource& random) {
  int32_t next;
  if (order == 0) {
    next = current + 1;
  } else {
    next = 1 + random.Below(count);
    if (next == current) next = next + 1;
  }
  return next > count ? 1 : next;
}

AnimationEngine::AnimationEngine(Canvas& canvas, const SlideShowSource& source, ThreadLauncher& threads,
                                 Sleeper& sleeper, Clock& clock, ShowRole role, const FramePacing* pacing,
                                 FrameSink* frames)
    : canvas_(canvas), source_(source), threads_(threads), sleeper_(sleeper), clock_(clock), role_(role),
      pacing_(pacing), screen_(canvas, pacing ? pacing->put_elsewhere : nullptr), frames_(frames ? frames : &screen_) {}

AnimationEngine::~AnimationEngine() {
  StopAnimation();
  WaitUntilThreadEnded();
}

void AnimationEngine::StartAnimation() {
  StopAnimation();
  // Two threads must never share the pictures and the canvas, so an old thread
  // that outlived the stop's wait is waited for to the end.
  WaitUntilThreadEnded();
  StopSemaphore = 0;
  PauseSemaphore = 0;
  {
    std::lock_guard<std::mutex> lock(running_mutex_);
    ++running_;
  }
  thread_ = threads_.Start([this] {
    AnimationThread();
    if (role_.lockstep) role_.lockstep->Leave();
    std::lock_guard<std::mutex> lock(running_mutex_);
    --running_;
    running_cv_.notify_all();
  });
  if (!thread_) {
    if (role_.lockstep) role_.lockstep->Leave();
    std::lock_guard<std::mutex> lock(running_mutex_);
    --running_;
  }
}

void AnimationEngine::StopAnimation() {
  if (!thread_) return;
  StopSemaphore = 1;
  thread_->WaitFor(kStopWaitMs);
  thread_.reset();
}

void AnimationEngine::WaitUntilThreadEnded() {
  std::unique_lock<std::mutex> lock(running_mutex_);
  running_cv_.wait(lock, [this] { return running_ == 0; });
}

bool AnimationEngine::ThreadRunning() {
  std::lock_guard<std::mutex> lock(running_mutex_);
  return running_ > 0;
}

void AnimationEngine::AnimationThread() {
  try {
    if (source_.SlideCount() < 1) return;
    ClockSeededRandom random(clock_, uint32_t(role_.index));
    AnimationContext context;
    context.canvas = &canvas_;
    context.source = &source_;
    context.sleeper = &sleeper_;
    context.random = &random;
    context.decoded = &decoded_;
    context.captions = source_.Captions();
    context.clock = source_.OnScreenClock();
    if (Smooth()) context.screen = frames_;
    if (Pairs()) context.pairs = &pairs_;
    if (!role_.lockstep) context.slide_number = role_.index % source_.SlideCount();
    // The window has just been shown in its colour, so the first slide need
    // not wait for the pause that lets a cleared window be seen.
    int32_t clear_pause = 0;
    for (;;) {
      ClearWindow(context, clear_pause);
      clear_pause = kClearPauseMs;
      try {
        if (context.screen) {
          PlaySmoothSlides(context);
        } else {
          PlaySlides(context);
        }
      } catch (const EAnimator&) {
        ClearWindow(context);
        while (PauseSemaphore != 0 && StopSemaphore == 0) sleeper_.Sleep(kAnimatorSliceMs);
      }
      if (StopSemaphore != 0) return;
    }
  } catch (...) {
    // A picture that cannot be decoded or drawn ends the show; the last drawing stays.
    StopSemaphore = 1;
  }
}

void AnimationEngine::PlaySlides(AnimationContext& context) {
  for (;;) {
    const int32_t count = source_.SlideCount();
    if (count < 1) throw Exception("No slides");
    ChooseSlide(context);
    PlaceSlide(context);
    RunTransition(true, context);
    Sustain(context, SustainMs(source_.Settings().sustain_seconds));
    RunTransition(false, context);
    AnimatorWait(kAfterSlideMs, sleeper_);
  }
}

bool AnimationEngine::Smooth() const {
  return pacing_ && pacing_->clock && pacing_->wait && source_.Settings().motion == Motion::kSmooth;
}

void AnimationEngine::PlaySmoothSlides(AnimationContext& context) {
  SmoothShow show(context, *frames_, *pacing_, [&] { ChooseSlide(context); }, [&] { WaitForShowsInStep(); });
  show.PlaySlides();
}

void AnimationEngine::WaitForShowsInStep() {
  if (role_.lockstep && role_.lockstep->Arrive(AnimatorNotStopped()) < 0) throw EAnimator();
}

bool AnimationEngine::Pairs() const {
  return source_.Settings().portrait_pairs && role_.may_pair && IsLandscape(source_.ScreenSize());
}

SlideTurn AnimationEngine::NextTurn(const AnimationContext& context) {
  const ShowSettings settings = source_.Settings();
  const TurnRules rules{settings.order, settings.random_order, context.pairs != nullptr};
  SlideDeck& deck = role_.deck ? *role_.deck : own_deck_;
  // Shows in step deal one turn for all.
  const int32_t hand = role_.lockstep ? 0 : role_.index;
  return diascope::NextTurn(deck, hand, SlideTurn{context.slide_number, context.partner_number},
                            source_.SlideCount(), rules, PortraitSlides(source_), *context.random);
}

void AnimationEngine::ChooseSlide(AnimationContext& context) {
  if (!role_.lockstep) {
    const SlideTurn turn = NextTurn(context);
    context.slide_number = turn.first;
    context.partner_number = turn.second;
    return;
  }
  // A smooth show holds still through a pause instead of giving its slide up.
  const int64_t step = role_.lockstep->Arrive(context.screen ? AnimatorNotStopped() : AnimatorFlagsClear());
  if (step < 0) throw EAnimator();
  const SlideChoice choice = role_.lockstep->Choose(step, [&] {
    SlideChoice drawn;
    const SlideTurn turn = NextTurn(context);
    drawn.slide_number = turn.first;
    drawn.partner_number = turn.second;
    const uint8_t effect = source_.Settings().effect;
    drawn.effect = context.screen ? ChooseSmoothEffect(effect, context.current_effect, *context.random)
                                  : ChooseEffect(effect, true, context.current_effect, *context.random);
    return drawn;
  });
  context.slide_number = choice.slide_number;
  context.partner_number = choice.partner_number;
  context.next_effect = choice.effect;
}

}  // namespace diascope
