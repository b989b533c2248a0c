#pragma once
// The animation thread that plays the slide show on the saver window, and the
// operations that start and stop it.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/canvas.h"
#include "platform/threading.h"
#include "saver/animator_core.h"
#include "saver/decoded_slides.h"
#include "saver/frame_pacer.h"
#include "saver/frame_screen.h"
#include "saver/pair_picture.h"
#include "saver/slide_deck.h"
#include "saver/slide_show_source.h"
#include "saver/slide_turns.h"

namespace diascope {

constexpr int32_t kStopWaitMs = 5000;
constexpr int32_t kClearPauseMs = 100;
// The black between a slide's way out and the next one's way in.
constexpr int32_t kAfterSlideMs = 100;

// Fills the whole window with its colour, then sleeps pause_ms (none for 0)
// without a flag check.
void ClearWindow(AnimationContext& context, int32_t pause_ms = kClearPauseMs);

// Next slide number after current among count slides: the successor (wrapping)
// in sequential order 0, otherwise a random one that never repeats current.
int32_t ChooseNextSlide(int32_t current, int32_t count, uint8_t order, RandomSource& random);

// Decodes the slide that sequential order shows next, sized for where it will
// be drawn, so that its transition starts on time. Flags cut it short with
// EAnimator; a slide that fails to decode is left for its own turn.
void DecodeAhead(AnimationContext& context);

class ShowLockstep;

// Which of several shows (one on each monitor) an engine plays.
struct ShowRole {
  // 0 for the only show or the first monitor's. In sequential order show k
  // starts k slides further on; in random order each index draws its own.
  int32_t index = 0;
  // Set: the shows take every slide and its effect together.
  ShowLockstep* lockstep = nullptr;
  // Set: the shows deal a shuffled order from one deck, each its own hand
  // (one hand for shows in step). Otherwise the engine has a deck of its own.
  SlideDeck* deck = nullptr;
  // False: no pairs of portrait slides whatever the monitor's shape (shows in
  // step with a monitor that is not landscape).
  bool may_pair = true;
};

class AnimationEngine {
 public:
  // Everything passed in must outlive the engine. A smooth show plays its
  // frames paced by `pacing`; without one it plays the classic steps. Its
  // frames go to `frames` when given, else are composed in software onto the canvas.
  AnimationEngine(Canvas& canvas, const SlideShowSource& source, ThreadLauncher& threads, Sleeper& sleeper,
                  Clock& clock, ShowRole role = {}, const FramePacing* pacing = nullptr,
                  FrameSink* frames = nullptr);
  AnimationEngine(const AnimationEngine&) = delete;
  AnimationEngine& operator=(const AnimationEngine&) = delete;
  // Waits until the thread has really ended: it uses the engine and the pictures.
  ~AnimationEngine();

  // Stops any earlier thread, clears both flags and starts a new thread.
  void StartAnimation();
  // Sets StopSemaphore and waits up to 5000 ms for the thread, then lets go of it.
  // Does nothing when no thread is held.
  void StopAnimation();
  // Blocks until no animation thread runs, however long ago its handle was let
  // go. Call it before the pictures are freed.
  void WaitUntilThreadEnded();
  bool ThreadHeld() const { return thread_ != nullptr; }
  // True while a thread started by this engine has not yet finished its work.
  bool ThreadRunning();
  // Shows the smooth show's last frame again, for a window that must be
  // repainted; nothing for a classic show. False when the canvas refused it.
  bool RepaintFrame() { return frames_->Repaint(); }
  // Puts the frame the show handed over through put_elsewhere.
  bool PutFrame() { return frames_->PutHandedOver(); }

 private:
  void AnimationThread();
  void PlaySlides(AnimationContext& context);
  void PlaySmoothSlides(AnimationContext& context);
  bool Smooth() const;
  // Sets the context's next slide (and, in step with other shows, its effect).
  void ChooseSlide(AnimationContext& context);
  SlideTurn NextTurn(const AnimationContext& context);
  // Whether portrait slides in a row are shown in pairs on this show.
  bool Pairs() const;
  // In step with other shows: waits until they are ready to bring theirs in.
  void WaitForShowsInStep();

  Canvas& canvas_;
  const SlideShowSource& source_;
  ThreadLauncher& threads_;
  Sleeper& sleeper_;
  Clock& clock_;
  const ShowRole role_;
  const FramePacing* const pacing_;
  FrameScreen screen_;
  FrameSink* const frames_;  // screen_ or the one given
  std::unique_ptr<ThreadHandle> thread_;
  SlideDeck own_deck_;  // kept over restarts, so a round goes on after the prompt
  PairSlides pairs_;    // before decoded_, which may name them as it goes
  DecodedSlides decoded_;  // touched by the animation thread only

  std::mutex running_mutex_;
  std::condition_variable running_cv_;
  int running_ = 0;
};

}  // namespace diascope
