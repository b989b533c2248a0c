// Several shows at once, one on each monitor: each running its own, or all in
// step on the same slide; and the decoded frames they share.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/std_threading.h"
#include "saver/animation_engine.h"
#include "saver/monitor_slide_source.h"
#include "saver/shared_frames.h"
#include "saver/show_lockstep.h"
#include "settings/show_options.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::CanvasOp;
using test::DecodedCount;
using test::FakePicture;
using test::FakeSource;
using test::FixedClock;
using test::FlagGuard;
using test::RecordingCanvas;
using test::ScriptedSleeper;

// One monitor's show over the shared slides, in virtual time of its own.
struct Monitor {
  Monitor(const SlideShowSource& base, Size size, SharedFrames& frames, int32_t index, ShowLockstep* lockstep,
          std::function<void()> check)
      : canvas(size.width, size.height, &sleeper.now),
        source(base, size, frames),
        engine(canvas, source, threads, sleeper, clock, ShowRole{index, lockstep}) {
    sleeper.before_sleep = [check](int64_t, int32_t) { check(); };
  }

  // The slides brought in, by number, and the pieces of each way in.
  std::vector<std::pair<int32_t, std::vector<Rect>>> Slides() const {
    std::vector<std::pair<int32_t, std::vector<Rect>>> slides;
    for (const CanvasOp& op : canvas.Ops()) {
      if (op.kind != CanvasOp::kDraw) continue;
      int32_t number = 0;
      for (int32_t n = 1; n <= source.SlideCount(); ++n)
        if (&source.Slide(n) == op.picture) number = n;
      // Random order never shows a slide twice in a row.
      if (slides.empty() || slides.back().first != number) slides.push_back({number, {}});
      slides.back().second.push_back(op.clip);
    }
    return slides;
  }

  ScriptedSleeper sleeper;
  RecordingCanvas canvas;
  MonitorSlideSource source;
  StdThreadLauncher threads;
  FixedClock clock;
  AnimationEngine engine;
};

class MonitorShowsTest : public ::testing::Test {
 protected:
  void AddSlides(int count) {
    for (int i = 0; i < count; ++i)
      base.slides.push_back(std::make_unique<FakePicture>(640, 480, true, uint32_t(i + 1)));
  }

  // Until every monitor has drawn `draws` times.
  void Play(const std::vector<Size>& sizes, bool in_step, size_t draws) {
    lockstep = std::make_unique<ShowLockstep>(int(sizes.size()));
    const auto check = [this, draws] {
      for (const auto& m : monitors)
        if (m->canvas.DrawCount() < draws) return;
      StopSemaphore = 1;
    };
    for (size_t k = 0; k < sizes.size(); ++k)
      monitors.push_back(std::make_unique<Monitor>(base, sizes[k], frames, int32_t(k),
                                                   in_step ? lockstep.get() : nullptr, check));
    for (auto& m : monitors) m->engine.StartAnimation();
    for (auto& m : monitors) m->engine.WaitUntilThreadEnded();
    for (auto& m : monitors) m->engine.StopAnimation();
  }

  FlagGuard flags;
  FakeSource base;
  SharedFrames frames;
  std::unique_ptr<ShowLockstep> lockstep;
  std::vector<std::unique_ptr<Monitor>> monitors;
};

std::vector<int32_t> Numbers(const std::vector<std::pair<int32_t, std::vector<Rect>>>& slides) {
  std::vector<int32_t> numbers;
  for (const auto& s : slides) numbers.push_back(s.first);
  return numbers;
}

TEST_F(MonitorShowsTest, EachMonitorRunsItsOwnShowStartingOneSlideFurtherOn) {
  AddSlides(3);
  base.settings.effect = kEffectCut;
  base.settings.sustain_seconds = 1;
  base.settings.placement = Placement::kWhole;
  base.settings.scaling = kScaleToFit;
  Play({{800, 600}, {640, 480}, {600, 800}}, false, 4);
  const std::vector<int32_t> expected[] = {{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}};
  // Each placed for its own monitor: a portrait one centres the slide down it.
  const Rect placed[] = {{0, 0, 800, 600}, {0, 0, 640, 480}, {0, 175, 600, 625}};
  for (size_t k = 0; k < 3; ++k) {
    std::vector<int32_t> shown;
    for (const CanvasOp& op : monitors[k]->canvas.Ops()) {
      if (op.kind != CanvasOp::kDraw) continue;
      EXPECT_EQ(op.rect, placed[k]) << k;
      for (int32_t n = 1; n <= 3; ++n)
        if (&monitors[k]->source.Slide(n) == op.picture) shown.push_back(n);
    }
    ASSERT_GE(shown.size(), 4u) << k;
    EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 4), expected[k]) << k;
  }
}

TEST_F(MonitorShowsTest, EachMonitorDrawsItsOwnRandomOrder) {
  AddSlides(20);
  base.settings.effect = kEffectCut;
  base.settings.sustain_seconds = 1;
  base.settings.order = 1;
  Play({{800, 600}, {800, 600}}, false, 12);
  const auto first = Numbers(monitors[0]->Slides()), second = Numbers(monitors[1]->Slides());
  ASSERT_GE(std::min(first.size(), second.size()), 10u);
  EXPECT_NE(std::vector<int32_t>(first.begin(), first.begin() + 10),
            std::vector<int32_t>(second.begin(), second.begin() + 10));
}

TEST_F(MonitorShowsTest, InStepEveryMonitorShowsTheSameSlideAndEffectPlacedForItsSize) {
  AddSlides(6);
  base.settings.placement = Placement::kWhole;
  base.settings.scaling = kScaleToFit;
  base.settings.effect = kEffectRandom;
  base.settings.order = 1;
  base.settings.transition_tenths = 10;
  base.settings.sustain_seconds = 1;
  // A landscape primary, and a portrait monitor whose show is slower to draw.
  Play({{800, 600}, {600, 800}}, true, 60);
  const auto landscape = monitors[0]->Slides(), portrait = monitors[1]->Slides();
  // The last may have been cut short by the stop.
  const size_t common = std::min(landscape.size(), portrait.size()) - 1;
  ASSERT_GE(common, 5u);
  for (size_t i = 0; i < common; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(landscape[i].first, portrait[i].first);
    // The same effect: as many pieces, cut the same way across each slide.
    ASSERT_EQ(landscape[i].second.size(), portrait[i].second.size());
    const Rect a = landscape[i].second.front(), b = portrait[i].second.front();
    EXPECT_EQ(a.right - a.left == 800, b.right - b.left == 600);
    EXPECT_EQ(a.bottom - a.top == 600, b.bottom - b.top == 450);
  }
}

TEST_F(MonitorShowsTest, AfterTheLayoutChangesOnlyTheNewShowsHoldSlides) {
  // The primary's show alone, as before a monitor is added.
  DecodedCount held;
  for (int i = 0; i < 3; ++i)
    base.slides.push_back(
        std::make_unique<FakePicture>(640, 480, true, uint32_t(i + 1), std::vector<PaletteEntry>{}, &held));
  base.settings.effect = kEffectCut;
  base.settings.sustain_seconds = 1;
  {
    ScriptedSleeper sleeper;
    RecordingCanvas canvas(800, 600, &sleeper.now);
    StdThreadLauncher threads;
    FixedClock clock;
    AnimationEngine primary(canvas, base, threads, sleeper, clock);
    sleeper.before_sleep = [&](int64_t, int32_t) {
      if (canvas.DrawCount() >= 2) StopSemaphore = 1;
    };
    primary.StartAnimation();
    primary.WaitUntilThreadEnded();
    primary.StopAnimation();
    ASSERT_GE(held.now, 1);
  }
  EXPECT_EQ(held.now, 0);
  // The new layout's shows: each holds its current and next slide at most.
  StopSemaphore = 0;
  Play({{800, 600}, {640, 480}}, false, 4);
  EXPECT_EQ(held.now, 0);
  for (const auto& m : monitors) {
    int frames = 0;
    for (int32_t n = 1; n <= m->source.SlideCount(); ++n) frames += m->source.Slide(n).IsDecoded();
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 2);
  }
}

TEST(SharedFrames, ShowsOfOneSizeShareOneDecodeWhileAnyHoldsIt) {
  FakePicture slide(640, 480, true);
  SharedFrames frames;
  const DecodeControl landscape = DecodeForDrawing(400, 300), portrait = DecodeForDrawing(300, 225);
  auto first = frames.Frame(slide, landscape);
  auto second = frames.Frame(slide, landscape);
  EXPECT_EQ(first, second);
  EXPECT_EQ(slide.shared_decodes.load(), 1);
  auto other = frames.Frame(slide, portrait);
  EXPECT_EQ(other->width, 300);
  EXPECT_EQ(first->width, 400);
  EXPECT_EQ(slide.shared_decodes.load(), 2);
  // Nothing is kept once no show holds it: memory stays what the shows hold.
  first.reset();
  second.reset();
  frames.Frame(slide, landscape);
  EXPECT_EQ(slide.shared_decodes.load(), 3);
}

TEST(SharedFrames, TwoShowsAskingAtOnceDecodeOnce) {
  FakePicture slide(640, 480, true);
  SharedFrames frames;
  std::shared_ptr<const Image> a, b;
  std::thread one([&] { a = frames.Frame(slide, DecodeForDrawing(320, 240)); });
  std::thread two([&] { b = frames.Frame(slide, DecodeForDrawing(320, 240)); });
  one.join();
  two.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(slide.shared_decodes.load(), 1);
}

TEST(FramePicture, KeepsItsFrameForTheSameSizeAndLetsGoOfIt) {
  FakePicture slide(640, 480, true);
  SharedFrames frames;
  FramePicture mine(slide, frames), theirs(slide, frames);
  mine.Decode(DecodeForDrawing(320, 240));
  mine.Decode(DecodeForDrawing(320, 240));
  theirs.Decode(DecodeForDrawing(320, 240));
  EXPECT_EQ(slide.shared_decodes.load(), 1);
  EXPECT_EQ(&mine.Pixels(), &theirs.Pixels());
  mine.Decode(DecodeForDrawing(160, 120));
  EXPECT_EQ(mine.Pixels().width, 160);
  mine.ReleasePixels();
  EXPECT_FALSE(mine.IsDecoded());
  EXPECT_TRUE(theirs.IsDecoded());
  // The slide's own pixels are never touched.
  EXPECT_FALSE(slide.IsDecoded());
}

TEST(ShowLockstep, AShowThatEndsIsNotWaitedFor) {
  ShowLockstep lockstep(2);
  const std::function<bool()> forever = [] { return true; };
  std::thread leaving([&] { lockstep.Leave(); });
  EXPECT_EQ(lockstep.Arrive(forever), 1);
  leaving.join();
  // A show told to stop while waiting withdraws.
  ShowLockstep two(2);
  EXPECT_EQ(two.Arrive([] { return false; }), -1);
}

TEST(ShowLockstep, AShowThatWithdrewAndArrivesAgainWaitsForTheOther) {
  // The password prompt: one show withdraws from the barrier, and both arrive
  // once it has gone. Neither may be released alone.
  ShowLockstep lockstep(2);
  ASSERT_EQ(lockstep.Arrive([] { return false; }), -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const std::function<bool()> until_deadline = [deadline] { return std::chrono::steady_clock::now() < deadline; };
  std::atomic<int64_t> first{0};
  std::thread again([&] { first = lockstep.Arrive(until_deadline); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(first.load(), 0) << "released before the other show arrived";
  const int64_t second = lockstep.Arrive(until_deadline);
  again.join();
  EXPECT_GT(second, 0);
  EXPECT_EQ(first.load(), second);
}

}  // namespace
}  // namespace diascope
