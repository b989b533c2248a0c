#include "saver/animation_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/std_threading.h"
#include "saver/pair_picture.h"
#include "saver/transition_effects.h"
#include "tests/platform/jpeg_test_encoder.h"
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
using test::ScriptedRandom;
using test::ScriptedSleeper;

const Rect kWindow{0, 0, 800, 600};
const Rect kSlide{80, 60, 720, 540};  // a 640 x 480 slide, centred

// An action run once, at the start of the first sleep at or after a virtual time.
struct Trigger {
  int64_t at;
  std::function<void()> action;
  int64_t fired_at = -1;
};

bool IsClear(const CanvasOp& op) { return op.kind == CanvasOp::kFill && op.rect == kWindow; }
bool IsOut(const CanvasOp& op) { return op.kind == CanvasOp::kFill && op.rect == kSlide; }

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    source.settings.effect = kEffectCut;
    source.settings.transition_tenths = 0;
    source.settings.sustain_seconds = 1;
    sleeper.before_sleep = [this](int64_t now, int32_t) {
      for (Trigger& t : triggers) {
        if (t.fired_at < 0 && now >= t.at) {
          t.fired_at = now;
          t.action();
        }
      }
      if (stop_after_draws > 0 && canvas.DrawCount() >= stop_after_draws) StopSemaphore = 1;
    };
  }

  void AddSlides(int count, bool jpeg = false) {
    for (int i = 0; i < count; ++i)
      source.slides.push_back(
          std::make_unique<FakePicture>(640, 480, jpeg, uint32_t(source.slides.size() + 1), std::vector<PaletteEntry>{}, &decoded));
  }

  // Plays on a real thread in virtual time until the script stops the show.
  void RunShow() {
    engine.StartAnimation();
    engine.WaitUntilThreadEnded();
    EXPECT_FALSE(engine.ThreadRunning());
    engine.StopAnimation();
  }

  std::vector<int32_t> Shown() const {
    std::vector<int32_t> shown;
    for (const CanvasOp& op : canvas.Ops())
      if (op.kind == CanvasOp::kDraw) shown.push_back(source.IndexOf(op.picture));
    return shown;
  }

  FlagGuard flags;
  ScriptedSleeper sleeper;
  RecordingCanvas canvas{800, 600, &sleeper.now};
  FakeSource source;
  DecodedCount decoded;
  StdThreadLauncher threads;
  FixedClock clock;
  std::vector<Trigger> triggers;
  size_t stop_after_draws = 0;
  AnimationEngine engine{canvas, source, threads, sleeper, clock};
};

TEST_F(EngineTest, SequentialOrderBringsEachSlideInAndOut) {
  AddSlides(3);
  stop_after_draws = 7;
  RunShow();
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3, 1}));
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 15u);
  EXPECT_TRUE(IsClear(ops[0]));
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(ops[1 + 2 * k].kind, CanvasOp::kDraw);
    EXPECT_EQ(ops[1 + 2 * k].rect, kSlide);
    // The first slide at once after the first clear, then per slide 1000
    // sustain and 100 after the way out.
    EXPECT_EQ(ops[1 + 2 * k].time, int64_t(1100 * k));
    EXPECT_TRUE(IsOut(ops[2 + 2 * k]));
    EXPECT_EQ(ops[2 + 2 * k].time, int64_t(1000 + 1100 * k));
  }
  EXPECT_TRUE(IsClear(ops.back()));
}

TEST_F(EngineTest, RandomOrderAlternatesTwoSlides) {
  AddSlides(2);
  source.settings.order = 1;
  stop_after_draws = 20;
  RunShow();
  const std::vector<int32_t> shown = Shown();
  ASSERT_EQ(shown.size(), 20u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
}

TEST_F(EngineTest, OneSlideComesAgainAndAgainInEitherOrder) {
  AddSlides(1);
  for (uint8_t order : {0, 1}) {
    FlagGuard again;
    source.settings.order = order;
    stop_after_draws = canvas.DrawCount() + 4;
    RunShow();
  }
  EXPECT_EQ(Shown(), std::vector<int32_t>(8, 1));
}

// The round goes on over a restart (the prompt's Esc), as one deck.
TEST_F(EngineTest, ShuffledOrderShowsEverySlideOnceARoundAcrossARestart) {
  AddSlides(5);
  source.settings.order = kOrderRandom;
  source.settings.random_order = RandomOrder::kShuffle;
  stop_after_draws = 3;
  RunShow();
  stop_after_draws = 15;
  RunShow();
  const std::vector<int32_t> shown = Shown();
  ASSERT_EQ(shown.size(), 15u);
  for (size_t start = 0; start < 15; start += 5) {
    std::vector<int32_t> round(shown.begin() + long(start), shown.begin() + long(start) + 5);
    std::sort(round.begin(), round.end());
    EXPECT_EQ(round, (std::vector<int32_t>{1, 2, 3, 4, 5})) << start;
  }
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
}

// Portrait, portrait, landscape: on a landscape screen the first two come in
// as one picture of the screen's size; elsewhere, or with pairs off, alone.
TEST_F(EngineTest, TwoPortraitSlidesInARowComeInTogetherOnALandscapeScreen) {
  for (const Size& shape : {Size{400, 600}, Size{400, 600}, Size{640, 480}})
    source.slides.push_back(std::make_unique<FakePicture>(shape.width, shape.height, false, uint32_t(source.slides.size() + 1)));
  source.settings.placement = Placement::kWhole;
  struct Case {
    Size screen;
    bool pairs;
    std::vector<int32_t> shown;  // 0: the pair
  } cases[] = {
      {{800, 600}, true, {0, 3, 0, 3}},
      {{600, 800}, true, {1, 2, 3, 1}},
      {{800, 600}, false, {1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown[0]);
    source.screen = c.screen;
    source.settings.portrait_pairs = c.pairs;
    const size_t before = Shown().size();
    stop_after_draws = canvas.DrawCount() + 4;
    RunShow();
    const std::vector<int32_t> all = Shown();
    EXPECT_EQ(std::vector<int32_t>(all.begin() + long(before), all.end()), c.shown);
    for (const CanvasOp& op : canvas.Ops()) {
      const auto* pair = dynamic_cast<const PairPicture*>(op.picture);
      if (op.kind != CanvasOp::kDraw || !pair) continue;
      EXPECT_TRUE(pair->Shows(*source.slides[0], *source.slides[1]));
      EXPECT_EQ(op.rect, kWindow);
    }
  }
}

TEST_F(EngineTest, SequentialOrderDecodesTheNextPairAheadWithoutEitherSlideAlone) {
  for (const Size& shape : {Size{640, 480}, Size{400, 600}, Size{400, 600}})
    source.slides.push_back(std::make_unique<FakePicture>(shape.width, shape.height, true, uint32_t(source.slides.size() + 1)));
  source.settings.portrait_pairs = true;
  stop_after_draws = 4;
  RunShow();
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 0, 1, 0}));
  for (size_t k : {1, 2}) {
    EXPECT_EQ(source.slides[k]->decode_count, 0) << k;
    EXPECT_GE(source.slides[k]->shared_decodes.load(), 1) << k;
  }
}

TEST_F(EngineTest, PauseDuringSustainOfSlideThreeBringsSlideFourWithoutTheWayOut) {
  AddSlides(5);
  // Slide 3 comes in at 2200 and is held until 3200.
  triggers.push_back({2500, [] { PauseSemaphore = 1; }});
  triggers.push_back({4000, [] { PauseSemaphore = 0; }});
  triggers.push_back({7000, [] { StopSemaphore = 1; }});
  RunShow();
  const std::vector<int32_t> shown = Shown();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 4), (std::vector<int32_t>{1, 2, 3, 4}));

  const std::vector<CanvasOp> ops = canvas.Ops();
  size_t third = 0;
  while (!(ops[third].kind == CanvasOp::kDraw && source.IndexOf(ops[third].picture) == 3)) ++third;
  ASSERT_LT(third + 3, ops.size());
  // Cleared within one slice of the pause, cleared again after it, then slide 4.
  EXPECT_TRUE(IsClear(ops[third + 1]));
  EXPECT_LE(ops[third + 1].time - triggers[0].fired_at, 250);
  EXPECT_TRUE(IsClear(ops[third + 2]));
  EXPECT_GE(ops[third + 2].time, triggers[1].fired_at);
  EXPECT_EQ(ops[third + 3].kind, CanvasOp::kDraw);
  EXPECT_EQ(source.IndexOf(ops[third + 3].picture), 4);
  EXPECT_EQ(ops[third + 3].time, ops[third + 2].time + 100);
  // The paused wait sleeps in slices of 250 and draws nothing.
  for (const auto& s : sleeper.Sleeps()) {
    if (s.at > ops[third + 1].time && s.at < ops[third + 2].time) {
      EXPECT_EQ(s.ms, 250);
    }
  }
}

TEST_F(EngineTest, StopWhilePausedEndsWithoutAnotherSlide) {
  AddSlides(5);
  triggers.push_back({1300, [] { PauseSemaphore = 1; }});
  triggers.push_back({3000, [] { StopSemaphore = 1; }});
  RunShow();
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 2}));
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 5u);  // clear, 1 in, 1 out, 2 in, clear
  EXPECT_TRUE(IsClear(ops[4]));
  EXPECT_LE(sleeper.now.load() - triggers[1].fired_at, 250);
}

TEST_F(EngineTest, StopDuringALongSustainIsNoticedWithinOneSlice) {
  AddSlides(2);
  source.settings.sustain_seconds = 60;
  triggers.push_back({10000, [] { StopSemaphore = 1; }});
  RunShow();
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1}));
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_TRUE(IsClear(ops[2]));
  EXPECT_LE(ops[2].time - triggers[0].fired_at, 250);
  EXPECT_EQ(sleeper.now.load(), ops[2].time + 100);
}

TEST_F(EngineTest, NoSlidesEndsAtOnceWithoutDrawing) {
  RunShow();
  EXPECT_EQ(canvas.OpCount(), 0u);
  EXPECT_TRUE(sleeper.Sleeps().empty());
}

TEST_F(EngineTest, DecodeFailureEndsTheShowAndLeavesTheLastDrawing) {
  AddSlides(1);
  AddSlides(1, /*jpeg=*/true);
  source.slides[1]->fail_decode = true;
  RunShow();
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_TRUE(IsClear(ops[0]));
  EXPECT_TRUE(IsOut(ops[2]));
  EXPECT_EQ(StopSemaphore.load(), 1);
}

TEST_F(EngineTest, ManyJpegSlidesKeepABoundedNumberDecoded) {
  AddSlides(8, /*jpeg=*/true);
  stop_after_draws = 17;
  RunShow();
  EXPECT_EQ(Shown().size(), 17u);
  EXPECT_LE(decoded.peak, 2);
  EXPECT_EQ(source.slides[0]->decode_count, 3);
  EXPECT_EQ(source.slides[7]->decode_count, 2);
}

// What the canvas held when each slide's decode began.
void RecordDecodes(FakeSource& source, const RecordingCanvas& canvas, std::vector<size_t>& at) {
  for (auto& slide : source.slides) slide->before_decode = [&at, &canvas] { at.push_back(canvas.Ops().size()); };
}

TEST_F(EngineTest, SequentialOrderDecodesTheNextSlideDuringTheSustain) {
  AddSlides(3, /*jpeg=*/true);
  std::vector<size_t> at;
  RecordDecodes(source, canvas, at);
  stop_after_draws = 3;
  RunShow();
  // Slide 1 before anything is drawn; slides 2 and 3 while the one before them
  // is on show (clear, 1 in | 1 out, 2 in | ...), never after its way out.
  ASSERT_GE(at.size(), 3u);
  EXPECT_EQ(at[0], 1u);
  EXPECT_EQ(at[1], 2u);
  EXPECT_EQ(at[2], 4u);
  for (auto& slide : source.slides) {
    EXPECT_EQ(slide->last_control.min_width, 640);
    EXPECT_EQ(slide->last_control.min_height, 480);
    EXPECT_NE(slide->last_control.keep_going, nullptr);
  }
  // The decode took no time here, so the sustain is as long as ever.
  EXPECT_EQ(canvas.Ops()[2].time - canvas.Ops()[1].time, 1000);
}

TEST_F(EngineTest, RandomOrderDecodesEachSlideAtItsOwnTurn) {
  AddSlides(2, /*jpeg=*/true);
  source.settings.order = 1;
  std::vector<size_t> at;
  RecordDecodes(source, canvas, at);
  stop_after_draws = 2;
  RunShow();
  ASSERT_GE(at.size(), 2u);
  EXPECT_EQ(at[1], 3u);  // after clear, 1 in, 1 out
}

TEST_F(EngineTest, PauseDuringTheDecodeAheadIsNoticedAtOnce) {
  AddSlides(3, /*jpeg=*/true);
  source.slides[1]->before_decode = [paused = false]() mutable {
    if (!paused) PauseSemaphore = 1;
    paused = true;
  };
  triggers.push_back({3000, [] { PauseSemaphore = 0; }});
  triggers.push_back({5000, [] { StopSemaphore = 1; }});
  RunShow();
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_GE(ops.size(), 4u);
  // Slide 1 in at 100; after its first slice of rest slide 2's decode starts,
  // the pause comes then and is acted on with no wait between: slide 1 is
  // cleared away without its way out.
  EXPECT_EQ(source.IndexOf(ops[1].picture), 1);
  EXPECT_TRUE(IsClear(ops[2]));
  EXPECT_EQ(ops[2].time, ops[1].time + 250);
  EXPECT_TRUE(IsClear(ops[3]));
  EXPECT_GE(ops[3].time, 3000);
  // The cancelled decode held nothing; slide 2 comes after the pause.
  ASSERT_GE(ops.size(), 5u);
  EXPECT_EQ(source.IndexOf(ops[4].picture), 2);
}

TEST_F(EngineTest, StopDuringTheDecodeAheadEndsTheShowThere) {
  AddSlides(3, /*jpeg=*/true);
  source.slides[1]->before_decode = [] { StopSemaphore = 1; };
  RunShow();
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 3u);  // clear, 1 in, the clear of the stop
  EXPECT_TRUE(IsClear(ops[2]));
  EXPECT_EQ(ops[2].time, ops[1].time + 250);
  EXPECT_FALSE(source.slides[1]->IsDecoded());
}

TEST(EngineDecodeSize, PreviewDecodesForItsSmallWindow) {
  FlagGuard flags;
  ScriptedSleeper sleeper;
  RecordingCanvas canvas{160, 120, &sleeper.now};
  FakeSource source;
  source.settings.effect = kEffectCut;
  source.settings.sustain_seconds = 1;
  source.full_screen = false;
  for (int i = 0; i < 2; ++i) source.slides.push_back(std::make_unique<FakePicture>(640, 480, true, uint32_t(i + 1)));
  sleeper.before_sleep = [&canvas](int64_t, int32_t) {
    if (canvas.DrawCount() >= 2) StopSemaphore = 1;
  };
  StdThreadLauncher threads;
  FixedClock clock;
  AnimationEngine engine{canvas, source, threads, sleeper, clock};
  engine.StartAnimation();
  engine.WaitUntilThreadEnded();
  // 640 x 480 centred on 800 x 600, seen through a 160 x 120 window.
  for (auto& slide : source.slides) {
    EXPECT_EQ(slide->last_control.min_width, 128);
    EXPECT_EQ(slide->last_control.min_height, 96);
  }
}

TEST_F(EngineTest, StopWithoutThreadLeavesTheFlagAlone) {
  engine.StopAnimation();
  EXPECT_EQ(StopSemaphore.load(), 0);
  EXPECT_FALSE(engine.ThreadHeld());
}

struct ChoiceRow {
  int32_t current, count;
  uint8_t order;
  int32_t draw, expected;
};

TEST(ChooseNextSlide, SequentialAndRandomRules) {
  const ChoiceRow rows[] = {
      {0, 5, 0, 0, 1}, {4, 5, 0, 0, 5}, {5, 5, 0, 0, 1}, {1, 1, 0, 0, 1},
      {0, 5, 1, 2, 3}, {2, 5, 1, 1, 3}, {5, 5, 1, 4, 1}, {3, 5, 1, 0, 1}, {1, 1, 7, 0, 1},
  };
  for (const ChoiceRow& row : rows) {
    ScriptedRandom random({row.draw});
    EXPECT_EQ(ChooseNextSlide(row.current, row.count, row.order, random), row.expected)
        << row.current << "/" << row.count << " order " << int(row.order) << " draw " << row.draw;
  }
}

// Real thread, real sleeps: the test only waits on what the thread has drawn.
class RealTimeEngineTest : public ::testing::Test {
 protected:
  RealTimeEngineTest() {
    source.settings.effect = kEffectCut;
    source.settings.sustain_seconds = 60;
    source.slides.push_back(std::make_unique<FakePicture>(640, 480));
    source.slides.push_back(std::make_unique<FakePicture>(640, 480, false, 2));
  }
  bool WaitForDraws(size_t count) {
    for (int i = 0; i < 2000 && canvas.DrawCount() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return canvas.DrawCount() >= count;
  }

  FlagGuard flags;
  RecordingCanvas canvas{800, 600};
  FakeSource source;
  StdThreadLauncher threads;
  StdSleeper sleeper;
  SystemClock clock;
  AnimationEngine engine{canvas, source, threads, sleeper, clock};
};

TEST_F(RealTimeEngineTest, StopEndsTheThreadDuringTheSustain) {
  engine.StartAnimation();
  ASSERT_TRUE(WaitForDraws(1));
  engine.StopAnimation();
  EXPECT_FALSE(engine.ThreadHeld());
  EXPECT_FALSE(engine.ThreadRunning());
  EXPECT_EQ(StopSemaphore.load(), 1);
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_TRUE(IsClear(ops[2]));
}

TEST_F(RealTimeEngineTest, StartWhileRunningStopsTheOldThreadFirst) {
  engine.StartAnimation();
  ASSERT_TRUE(WaitForDraws(1));
  engine.StartAnimation();
  EXPECT_EQ(StopSemaphore.load(), 0);
  ASSERT_TRUE(WaitForDraws(2));
  engine.StopAnimation();
  const std::vector<CanvasOp> ops = canvas.Ops();
  // Old run: clear, slide 1, clear on stop. New run: clear, slide 1 again.
  ASSERT_GE(ops.size(), 5u);
  EXPECT_TRUE(IsClear(ops[2]));
  EXPECT_TRUE(IsClear(ops[3]));
  EXPECT_EQ(ops[4].kind, CanvasOp::kDraw);
  EXPECT_EQ(ops[4].picture, source.slides[0].get());
}

}  // namespace
}  // namespace diascope

namespace diascope {
namespace {

// A real JPEG whose decode sets the pause flag at its Nth piece check, as the
// window's thread would at any moment, and counts the checks.
class PausingJpeg : public Picture {
 public:
  PausingJpeg(const std::vector<uint8_t>& file, int pause_at)
      : jpeg_(LoadJpegPicture(file.data(), file.size())), pause_at_(pause_at) {}
  int32_t Width() const override { return jpeg_->Width(); }
  int32_t Height() const override { return jpeg_->Height(); }
  const std::vector<PaletteEntry>& Palette() const override { return jpeg_->Palette(); }
  bool IsJpeg() const override { return true; }
  using Picture::Decode;
  void Decode(const DecodeControl& control) override {
    const std::function<bool()> watched = [this, &control] {
      if (++checks == pause_at_) PauseSemaphore = 1;
      return (*control.keep_going)();
    };
    DecodeControl mine = control;
    mine.keep_going = &watched;
    ++decodes;
    jpeg_->Decode(mine);
  }
  bool IsDecoded() const override { return jpeg_->IsDecoded(); }
  const Image& Pixels() const override { return jpeg_->Pixels(); }
  void ReleasePixels() override { jpeg_->ReleasePixels(); }
  std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const override {
    return jpeg_->DecodeShared(control);
  }

  std::atomic<int> checks{0};
  std::atomic<int> decodes{0};

 private:
  std::unique_ptr<Picture> jpeg_;
  int pause_at_;
};

class TwoSlideSource : public SlideShowSource {
 public:
  TwoSlideSource(Picture& first, Picture& second) : slides_{&first, &second} {}
  int32_t SlideCount() const override { return 2; }
  Picture& Slide(int32_t number) const override { return *slides_[size_t(number - 1)]; }
  ShowSettings Settings() const override {
    ShowSettings s;
    s.effect = kEffectCut;
    s.sustain_seconds = 60;
    return s;
  }
  Size ScreenSize() const override { return Size{800, 600}; }
  bool FullScreen() const override { return true; }

 private:
  Picture* slides_[2];
};

// On the real thread with a real 1600-row JPEG decoded ahead: a pause that
// comes half way through the decode ends it at the very next check, leaves no
// pixels, and the show pauses at once; the slide decodes whole later.
TEST(DecodeAheadRealJpeg, PauseHalfWayEndsTheDecodeAtTheNextCheck) {
  test::FlagGuard flags;
  testing::JpegOptions options;
  options.width = 1200;
  options.height = 1600;
  const std::vector<uint8_t> file = testing::EncodeTestJpeg(options);
  FakePicture first(640, 480);
  PausingJpeg second(file, 50);  // 1600 rows give at least 100 checks
  TwoSlideSource source(first, second);
  RecordingCanvas canvas{800, 600};
  StdThreadLauncher threads;
  StdSleeper sleeper;
  SystemClock clock;
  AnimationEngine engine{canvas, source, threads, sleeper, clock};
  engine.StartAnimation();
  // Slide 1 in, then the pause's clear.
  for (int i = 0; i < 2000 && canvas.Ops().size() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[1].picture, &first);
  EXPECT_EQ(ops[2].kind, CanvasOp::kFill);
  EXPECT_EQ(ops[2].rect, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(second.decodes.load(), 1);
  EXPECT_EQ(second.checks.load(), 50);
  EXPECT_FALSE(second.IsDecoded());
  // After the pause the slide comes in, decoded whole.
  PauseSemaphore = 0;
  for (int i = 0; i < 2000 && canvas.DrawCount() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  engine.StopAnimation();
  engine.WaitUntilThreadEnded();
  ASSERT_EQ(canvas.DrawCount(), 2u);
  const std::vector<CanvasOp> after = canvas.Ops();
  const auto last_draw = std::find_if(after.rbegin(), after.rend(), [](const CanvasOp& op) { return op.kind == CanvasOp::kDraw; });
  EXPECT_EQ(last_draw->picture, &second);
  EXPECT_EQ(second.Pixels().height, 1600);
}

}  // namespace
}  // namespace diascope
