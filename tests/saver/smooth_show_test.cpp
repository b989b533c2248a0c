#include "saver/smooth_show.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/software_canvas.h"
#include "platform/std_threading.h"
#include "saver/animation_engine.h"
#include "saver/pair_picture.h"
#include "saver/screen_clock.h"
#include "saver/slide_captions.h"
#include "saver/transition_effects.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::FakePicture;
using test::FakeSource;
using test::FixedClock;
using test::FlagGuard;
using test::ScriptedRandom;
using test::ScriptedSleeper;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kRefresh = 16'666'667;  // 60 Hz
const Rect kSlide{80, 60, 720, 540};        // a 640 x 480 slide centred on 800 x 600

// Frame time that passes only in waits; before_wait runs at the start of each.
class ScriptedFrameTime : public FrameClock, public FrameWait {
 public:
  int64_t NowNs() override { return now.load(); }
  void WaitUntil(int64_t at_ns) override {
    if (before_wait) before_wait(now.load());
    if (at_ns > now.load()) now = at_ns;
    now += late_ns;
    // A runaway show in a failing test still ends.
    if (now.load() > limit_ns) StopSemaphore = 1;
  }
  std::atomic<int64_t> now{0};
  int64_t late_ns = 0;
  int64_t limit_ns = 600'000 * kMs;
  std::function<void(int64_t)> before_wait;
};

// Every 4th pixel of every 4th row: enough to tell frames apart and to look
// at, without keeping hundreds of whole frames.
constexpr int32_t kSampleStep = 4;
Image Sample(const Image& frame) {
  Image sample;
  sample.width = frame.width / kSampleStep;
  sample.height = frame.height / kSampleStep;
  for (int32_t y = 0; y < sample.height; ++y)
    for (int32_t x = 0; x < sample.width; ++x) sample.pixels.push_back(frame.At(x * kSampleStep, y * kSampleStep));
  return sample;
}

// Every frame put on the screen, with when it came.
struct PutFrameRecord {
  int64_t at;
  Image sample;
  std::vector<uint32_t> slide_top_row;  // whole, for edges that move by a pixel
  // The sampled pixel at screen position (x, y), both multiples of 4.
  uint32_t At(int32_t x, int32_t y) const { return sample.At(x / kSampleStep, y / kSampleStep); }
};

class FrameLogCanvas : public Canvas {
 public:
  explicit FrameLogCanvas(const std::atomic<int64_t>& clock) : screen(800, 600), clock_(clock) {}
  Size ClientSize() const override { return screen.ClientSize(); }
  void FillRect(const Rect& rect, Color color) override {
    screen.FillRect(rect, color);
    ++classic_ops;
  }
  void StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) override {
    screen.StretchDraw(picture, dest, clip);
    ++classic_ops;
  }
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override {
    screen.PutFrame(frame, x, y, clip);
    std::lock_guard<std::mutex> lock(mutex_);
    const Image& now = screen.Pixels();
    const auto row = now.pixels.begin() + ptrdiff_t(kSlide.top) * now.width;
    frames_.push_back({clock_.load(), Sample(now), std::vector<uint32_t>(row, row + now.width)});
  }
  void SelectPalette(const std::vector<PaletteEntry>&) override {}

  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
  }
  std::vector<PutFrameRecord> Frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  SoftwareCanvas screen;
  std::atomic<int> classic_ops{0};

 private:
  const std::atomic<int64_t>& clock_;
  mutable std::mutex mutex_;
  std::vector<PutFrameRecord> frames_;
};

bool SameImage(const Image& a, const Image& b) { return a.width == b.width && a.pixels == b.pixels; }

bool SlideAreaBlack(const PutFrameRecord& frame) {
  for (int32_t y = kSlide.top; y < kSlide.bottom; y += 8)
    for (int32_t x = kSlide.left; x < kSlide.right; x += 8)
      if (frame.At(x, y) != kWindowColor) return false;
  return true;
}

// The screen the classic effects leave once `picture` is in.
Image ClassicRest(const Picture& picture) {
  SoftwareCanvas classic(800, 600, kWindowColor);
  classic.StretchDraw(picture, kSlide, kSlide);
  return classic.Pixels();
}

class SmoothShowTest : public ::testing::Test {
 protected:
  SmoothShowTest() {
    source.settings.motion = Motion::kSmooth;
    source.settings.transition_tenths = 20;
    source.settings.sustain_seconds = 3;
    for (uint32_t k = 1; k <= 3; ++k) source.slides.push_back(std::make_unique<FakePicture>(640, 480, false, k));
    time.before_wait = [this](int64_t now) {
      if (stop_at_ns > 0 && now >= stop_at_ns) StopSemaphore = 1;
      if (on_wait) on_wait(now);
    };
  }

  void Play(int64_t stop_at_ms) {
    stop_at_ns = stop_at_ms * kMs;
    engine.StartAnimation();
    engine.WaitUntilThreadEnded();
    engine.StopAnimation();
  }

  // Frames from `from_ms` up to `to_ms`.
  std::vector<PutFrameRecord> Between(int64_t from_ms, int64_t to_ms) const {
    std::vector<PutFrameRecord> out;
    for (PutFrameRecord& f : canvas.Frames())
      if (f.at >= from_ms * kMs && f.at <= to_ms * kMs) out.push_back(std::move(f));
    return out;
  }

  FlagGuard flags;
  ScriptedFrameTime time;
  ScriptedSleeper sleeper;
  FrameLogCanvas canvas{time.now};
  FakeSource source;
  StdThreadLauncher threads;
  FixedClock clock;
  FramePacing pacing{&time, &time, kRefresh, nullptr};
  int64_t stop_at_ns = 0;
  std::function<void(int64_t)> on_wait;
  AnimationEngine engine{canvas, source, threads, sleeper, clock, ShowRole{}, &pacing};
};

TEST_F(SmoothShowTest, EveryEffectMovesAtTheDisplaysPaceAndEndsOnTheClassicPicture) {
  struct Row {
    uint8_t effect;
    size_t fewest_distinct;  // during its 2 s way in
  };
  // Cut is one frame; every other effect changes the picture on (nearly)
  // every one of the 120 refreshes of its 2 s.
  for (const Row& row : std::vector<Row>{{kEffectCut, 1},
                                         {kEffectWipeLeftRight, 100},
                                         {kEffectWipeTopBottom, 100},
                                         {kEffectZigZagTiles, 100},
                                         {kEffectRandomTiles, 100},
                                         {kEffectSlideLeftRight, 100},
                                         {kEffectSlideTopBottom, 100},
                                         {kEffectZoom, 100},
                                         {kEffectCrossFade, 100},
                                         {kEffectPanAndZoom, 100}}) {
    SCOPED_TRACE(int(row.effect));
    FlagGuard again;
    source.settings.effect = row.effect;
    time.now = 0;
    canvas.Forget();
    Play(2100);
    const std::vector<PutFrameRecord> in = Between(0, 2000);
    std::set<std::vector<uint32_t>> distinct;
    for (const PutFrameRecord& f : in) distinct.insert(f.sample.pixels);
    EXPECT_GE(distinct.size(), row.fewest_distinct);
    EXPECT_LE(in.size(), size_t(2000 * kMs / kRefresh + 4));
    ASSERT_FALSE(in.empty());
    EXPECT_LE(in.back().at, 2000 * kMs);
    // At rest: what the classic steps leave (pan and zoom starts its view
    // inside the picture, so only its shape and coverage are the same).
    const PutFrameRecord& rest = in.back();
    if (row.effect != kEffectPanAndZoom) {
      EXPECT_TRUE(SameImage(rest.sample, Sample(ClassicRest(*source.slides[0]))));
    } else {
      EXPECT_FALSE(SlideAreaBlack(rest));
      for (int32_t x : {kSlide.left, kSlide.right - 4})
        for (int32_t y : {kSlide.top, kSlide.bottom - 4}) EXPECT_NE(rest.At(x, y), kWindowColor) << x << "," << y;
    }
    EXPECT_EQ(canvas.classic_ops.load(), 0);
  }
}

TEST_F(SmoothShowTest, LateFramesAreSkippedInTimeAndTheTransitionNeverOverruns) {
  source.settings.effect = kEffectWipeLeftRight;
  time.late_ns = 40 * kMs;  // every frame comes 40 ms after its tick
  Play(2500);
  const std::vector<PutFrameRecord> in = Between(0, 2100);
  ASSERT_GE(in.size(), 10u);
  // Each frame shows the wipe at the tick it was composed for, the first tick
  // still to come, so they are about 3 refreshes apart and the last lands at
  // the end.
  EXPECT_LE(in.size(), size_t(2000 / 40 + 3));
  // The wipe's edge: the first column still black on the slide's first row.
  auto edge = [](const PutFrameRecord& frame) {
    int32_t x = kSlide.left;
    while (x < kSlide.right && frame.slide_top_row[size_t(x)] != kWindowColor) ++x;
    return x;
  };
  // The clear and the frame at the start come without a wait.
  for (size_t k = 2; k + 1 < in.size(); ++k) {
    const double t = double(in[k].at - time.late_ns) / double(2000 * kMs);
    EXPECT_NEAR(edge(in[k]), kSlide.left + (kSlide.right - kSlide.left) * t, 2) << k;
    EXPECT_GE(in[k].at - in[k - 1].at, 40 * kMs) << k;
  }
  EXPECT_EQ(edge(in.back()), kSlide.right);
}

TEST_F(SmoothShowTest, CrossFadeGoesFromSlideToSlideWithoutBlack) {
  source.settings.effect = kEffectCrossFade;
  // Slide 1 in over 0..2 s, held 3 s, slide 2 blended in over 5..7 s.
  Play(7500);
  const std::vector<PutFrameRecord> frames = Between(1000, 7500);
  ASSERT_GE(frames.size(), 100u);
  for (const PutFrameRecord& f : frames) EXPECT_FALSE(SlideAreaBlack(f)) << f.at;
  // Half way, each pixel is the mean of the two slides (within a level).
  const Image one = ClassicRest(*source.slides[0]);
  const Image two = ClassicRest(*source.slides[1]);
  const PutFrameRecord* middle = nullptr;
  for (const PutFrameRecord& f : frames)
    if (f.at >= 6000 * kMs && !middle) middle = &f;
  ASSERT_NE(middle, nullptr);
  const double t = double(middle->at - 5000 * kMs) / double(2000 * kMs);
  for (int32_t y = kSlide.top; y < kSlide.bottom; y += 36) {
    for (int32_t x = kSlide.left; x < kSlide.right; x += 40) {
      for (int shift : {0, 8, 16}) {
        const double a = (one.At(x, y) >> shift) & 0xFF, b = (two.At(x, y) >> shift) & 0xFF;
        const double got = (middle->At(x, y) >> shift) & 0xFF;
        EXPECT_NEAR(got, a + (b - a) * t, 1.5) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(SameImage(frames.back().sample, Sample(two)));
}

// Two portrait slides come in as one slide: at rest the screen holds the pair
// as the pair's own picture has it, then the landscape slide alone.
TEST_F(SmoothShowTest, APairOfPortraitSlidesComesInAsOneSlide) {
  source.slides.clear();
  for (const Size& shape : {Size{300, 400}, Size{300, 400}, Size{640, 480}})
    source.slides.push_back(std::make_unique<FakePicture>(shape.width, shape.height, false, uint32_t(source.slides.size() + 1)));
  source.settings.effect = kEffectWipeLeftRight;
  source.settings.portrait_pairs = true;
  source.settings.placement = Placement::kWhole;
  source.settings.scaling = kScaleToFit;
  // The pair in over 0..2 s and held to 5 s, out, then slide 3 in from 7.1 s.
  Play(9500);
  ScriptedRandom random;
  PairPicture pair;
  pair.Show(*source.slides[0], *source.slides[1], Size{800, 600}, Placement::kWhole, kScaleToFit, random);
  const std::vector<PutFrameRecord> rest = Between(0, 4900);  // the last is the way in's end
  ASSERT_FALSE(rest.empty());
  EXPECT_TRUE(SameImage(rest.back().sample, Sample(*pair.DecodeShared(DecodeForDrawing(800, 600)))));
  // Slide 3 fills the screen alone (before the stop clears it).
  const std::vector<PutFrameRecord> three = Between(0, 9400);
  EXPECT_TRUE(SameImage(three.back().sample, Sample(*source.slides[2]->DecodeShared(DecodeForDrawing(800, 600)))));
}

// Each slide of a pair (placed at 0,33-400,566 and 400,33-800,566) comes in
// with its own caption, text 40 x 20 10 + 10 in from its own bottom right.
TEST_F(SmoothShowTest, EachSlideOfAPairComesInWithItsOwnCaption) {
  source.slides.clear();
  for (uint32_t seed : {1u, 2u}) source.slides.push_back(std::make_unique<FakePicture>(300, 400, false, seed));
  source.settings.effect = kEffectWipeLeftRight;
  source.settings.portrait_pairs = true;
  source.settings.placement = Placement::kWhole;
  source.settings.scaling = kScaleToFit;
  test::BoxTextRaster raster;
  SlideCaptions captions({"Pier", "Dock"}, CaptionCorner::kBottomRight, raster, 600, 96);
  source.captions = &captions;
  Play(4900);
  const std::vector<PutFrameRecord> rest = Between(0, 4900);
  ASSERT_FALSE(rest.empty());
  const Rect texts[2] = {{340, 533, 380, 553}, {740, 533, 780, 553}};
  int white[2] = {0, 0};
  for (int32_t y = 0; y < 600; y += kSampleStep) {
    for (int32_t x = 0; x < 800; x += kSampleStep) {
      if (rest.back().At(x, y) != 0xFFFFFFu) continue;
      const int half = x < 400 ? 0 : 1;
      ++white[half];
      EXPECT_TRUE(texts[half].Contains(x, y)) << x << ", " << y;
    }
  }
  // Every fourth pixel of 40 x 20 from 340, 533: 10 x 5.
  EXPECT_EQ(white[0], 50);
  EXPECT_EQ(white[1], 50);
}

TEST_F(SmoothShowTest, PanAndZoomMovesThroughTheSustainAndAPauseHoldsItWhereItIs) {
  source.settings.effect = kEffectPanAndZoom;
  source.settings.sustain_seconds = 10;
  // In 0..2 s, moving 2..12 s; the prompt's pause from 4 s to 9 s.
  on_wait = [](int64_t now) {
    if (now >= 4000 * kMs && now < 9000 * kMs) PauseSemaphore = 1;
    if (now >= 9000 * kMs) PauseSemaphore = 0;
  };
  Play(12000);
  const std::vector<PutFrameRecord> before = Between(2100, 4000);
  const std::vector<PutFrameRecord> held = Between(4100, 8999);
  const std::vector<PutFrameRecord> after = Between(9000, 12000);
  ASSERT_GE(before.size(), 50u);
  EXPECT_TRUE(held.size() <= 1) << held.size();
  ASSERT_GE(after.size(), 50u);
  std::set<std::vector<uint32_t>> moving;
  for (const PutFrameRecord& f : after) moving.insert(f.sample.pixels);
  EXPECT_GE(moving.size(), after.size() - 5);
  // It goes on from the frame it stopped at: the first after the pause is
  // one refresh's movement from the last before it.
  auto differing = [](const PutFrameRecord& a, const PutFrameRecord& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.sample.pixels.size(); ++i) n += a.sample.pixels[i] != b.sample.pixels[i];
    return n;
  };
  const PutFrameRecord& last_before = held.empty() ? before.back() : held.back();
  const size_t step = differing(before[before.size() - 2], before.back());
  EXPECT_LE(differing(last_before, after.front()), step * 3 + 50);
  // Paused 5 s, so the movement runs until 17 s, and not before slide 2.
  for (const PutFrameRecord& f : after) EXPECT_FALSE(SlideAreaBlack(f));
}

// Pan and Zoom moves the slide under its caption; the caption stays in what
// every frame shows of the slide.
TEST_F(SmoothShowTest, ACaptionStaysInsideTheSlideThroughPanAndZoom) {
  source.settings.effect = kEffectPanAndZoom;
  source.settings.sustain_seconds = 10;
  test::BoxTextRaster raster;
  SlideCaptions captions({"Pier"}, CaptionCorner::kBottomRight, raster, 600, 96);
  source.captions = &captions;
  Play(12000);
  const std::vector<PutFrameRecord> frames = Between(2100, 12000);
  ASSERT_GE(frames.size(), 100u);
  for (const PutFrameRecord& f : frames) {
    int white = 0;
    for (int32_t y = 0; y < 600; y += 4) {
      for (int32_t x = 0; x < 800; x += 4) {
        const uint32_t p = f.At(x, y);
        if ((p & 0xF0F0F0) != 0xF0F0F0) continue;
        ++white;
        EXPECT_TRUE(x >= kSlide.left + kSlide.right / 2 && x < kSlide.right && y >= kSlide.top + kSlide.bottom / 2 &&
                    y < kSlide.bottom)
            << x << ", " << y;
      }
    }
    ASSERT_GE(white, 20) << f.at;
  }
}

// The clock is over every frame, and while nothing moves the screen is drawn
// again only when its minute changes, each time a little elsewhere.
TEST_F(SmoothShowTest, TheClockIsOverEveryFrameAndRedrawnOnlyOnceAMinute) {
  source.settings.effect = kEffectWipeLeftRight;
  source.settings.sustain_seconds = 150;
  test::BoxTextRaster raster;
  const int64_t kMinuteNs = 60'000 * kMs;
  ScreenClock clock([this, kMinuteNs] { return time.now.load() / kMinuteNs; },
                    [](int64_t minute) { return "12:0" + std::to_string(minute); }, raster, Size{800, 600}, 96, CaptionCorner::kTopRight);
  source.clock = &clock;
  Play(152'000);
  // Where the clock's white text is in a frame: its sampled points' extent.
  auto text_at = [](const PutFrameRecord& f) {
    Rect r{800, 600, 0, 0};
    for (int32_t y = 0; y < 600; y += 4)
      for (int32_t x = 0; x < 800; x += 4)
        if (f.At(x, y) == 0xFFFFFF) r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                                              std::max(r.bottom, y + 1)};
    return r;
  };
  const std::vector<PutFrameRecord> moving = Between(0, 2000);
  ASSERT_GE(moving.size(), 100u);
  for (const PutFrameRecord& f : moving) {
    const Rect r = text_at(f);
    // Only the plain screen before the first slide goes without it.
    if (r.IsEmpty() && SlideAreaBlack(f) && f.at == 0) continue;
    ASSERT_FALSE(r.IsEmpty()) << f.at;
    EXPECT_GE(r.left, 720) << f.at;  // top right, beside the slide
    EXPECT_LE(r.bottom, 60) << f.at;
  }
  // At rest from 2 s to 152 s: the minutes change at 60 s and 120 s, each
  // seen within a flag check.
  const std::vector<PutFrameRecord> resting = Between(2001, 151'999);
  ASSERT_EQ(resting.size(), 2u);
  EXPECT_GE(resting[0].at, 60'000 * kMs);
  EXPECT_LE(resting[0].at, 60'050 * kMs);
  EXPECT_GE(resting[1].at, 120'000 * kMs);
  EXPECT_LE(resting[1].at, 120'050 * kMs);
  const Rect first = text_at(moving.back()), second = text_at(resting[0]), third = text_at(resting[1]);
  EXPECT_TRUE(first != second && second != third) << first << second << third;
  // The slide under it is as it was.
  EXPECT_EQ(resting[0].At(400, 300), moving.back().At(400, 300));
}

TEST_F(SmoothShowTest, StopInTheMiddleOfATransitionEndsWithinAFlagCheck) {
  source.settings.effect = kEffectSlideLeftRight;
  Play(1000);
  EXPECT_LE(time.now.load(), 1000 * kMs + 2 * kRefresh);
  EXPECT_FALSE(engine.ThreadRunning());
}

TEST_F(SmoothShowTest, ARepaintShowsTheLastFrameAgainAndAClassicShowPlaysItsSteps) {
  source.settings.effect = kEffectCrossFade;
  bool repainted = false;
  Image last, after_repaint;
  on_wait = [&](int64_t now) {
    if (now < 3000 * kMs || repainted) return;
    repainted = true;
    last = canvas.screen.Pixels();
    canvas.screen.FillRect(Rect{0, 0, 800, 600}, 0x00FF00);  // a window covered it and went
    EXPECT_TRUE(engine.RepaintFrame());
    after_repaint = canvas.screen.Pixels();
  };
  Play(4000);
  ASSERT_TRUE(repainted);
  EXPECT_TRUE(SameImage(last, ClassicRest(*source.slides[0])));
  EXPECT_TRUE(SameImage(after_repaint, last));

  // The same file without the field: the classic steps, no frames.
  FlagGuard again;
  source.settings.motion = Motion::kClassic;
  const size_t frames = canvas.Frames().size();
  source.settings.sustain_seconds = 0;
  sleeper.before_sleep = [](int64_t now, int32_t) {
    if (now >= 5000) StopSemaphore = 1;
  };
  Play(0);
  EXPECT_EQ(canvas.Frames().size(), frames);
  EXPECT_GT(canvas.classic_ops.load(), 0);
}

TEST(FrameScreen, HandedOverFramesArePutOnlyByTheRepaintThatTakesThem) {
  SoftwareCanvas canvas(4, 3, 0x111111);
  int asked = 0;
  FrameScreen screen(canvas, [&] { ++asked; });
  EXPECT_TRUE(screen.Repaint());  // nothing shown yet: nothing put
  EXPECT_EQ(canvas.At(0, 0), 0x111111u);
  screen.Clear(0x00AA00);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(canvas.At(0, 0), 0x111111u);
  EXPECT_TRUE(screen.Repaint());
  EXPECT_EQ(canvas.At(3, 2), 0x00AA00u);

  // The next frame is composed only once the one handed over was put, so
  // the put shows it and not the one after it.
  screen.Clear(0x0000BB);
  FrameDescription red;
  red.background = 0xCC0000;
  std::atomic<bool> composed{false};
  std::thread next([&] {
    screen.Compose(red, nullptr, nullptr);
    composed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(composed.load());
  EXPECT_TRUE(screen.Repaint());
  next.join();
  EXPECT_EQ(canvas.At(0, 0), 0x0000BBu);
  // Until that put is made, one request on its way is enough.
  screen.Present();
  screen.Present();
  EXPECT_EQ(asked, 3);
}

TEST(ChooseSmoothEffect, RandomDrawsFromAllTenNeverTheSameTwiceAndUnknownIsCut) {
  std::set<int32_t> drawn;
  for (int32_t r = 0; r < 10; ++r) {
    ScriptedRandom random({r});
    const int32_t e = ChooseSmoothEffect(kEffectRandom, 4, random);
    EXPECT_NE(e, 4);
    drawn.insert(e);
  }
  EXPECT_EQ(drawn, (std::set<int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
  ScriptedRandom none;
  EXPECT_EQ(ChooseSmoothEffect(kEffectPanAndZoom, 10, none), kEffectPanAndZoom);
  EXPECT_EQ(ChooseSmoothEffect(11, 0, none), kEffectCut);
  EXPECT_EQ(ChooseSmoothEffect(255, 0, none), kEffectCut);
}

}  // namespace
}  // namespace diascope
