/*
 * Checks the transition effects that bring a slide onto the canvas and take it off again, and the
 * code that chooses, times and runs them. Effects draw on a recording canvas that stamps each
 * operation with the sleeper's virtual time, so a test can compare places, order and waits exactly
 * without waiting for real. The first tests call the effect routines directly with rectangles
 * worked out by hand; later ones compare final pixels, set the stop and pause flags, and check the
 * choice of effect. The last group goes through RunTransition with a complete context, where
 * decoding, palette and the remembered effect come in.
 */
#include "saver/transition_effects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "saver/decoded_slides.h"
#include "tests/support/show_doubles.h"

namespace diascope {
namespace {

using test::CanvasOp;
using test::FakePicture;
using test::FakeSource;
using test::FixedClock;
using test::FlagGuard;
using test::kBackground;
using test::RecordingCanvas;
using test::ScriptedRandom;
using test::ScriptedSleeper;

// 640 x 480 in the middle of the 800 x 600 canvas, with margins of 80 and 60. Neither 640 / 3 nor
// 640 / 15 is whole, so the worked examples also pin down the rounding.
const Rect kSlide{80, 60, 720, 540};

// Gives each test its own canvas, sleeper and random source, joined by one virtual clock. Time
// runs on through the whole test, so waits are compared as differences and never as absolute times
// once a second canvas is in use.
class EffectTest : public ::testing::Test {
 protected:
  // Draws on the fixture's canvas, so operations of several runs in one test pile up in a single
  // list. Tests that need a clean list make their own canvas on the same sleeper.
  void Run(EffectRoutine effect, int32_t duration, bool in) {
    effect(canvas, kSlide, picture, duration, in, EffectTools{kWindowColor, sleeper, random});
  }
  // The wait after each op: virtual time only moves while sleeping.
  std::vector<int64_t> WaitsAfterOps(const std::vector<CanvasOp>& ops) const {
    std::vector<int64_t> waits;
    // The last operation has no successor, so its wait is measured up to the present time. Call
    // this before anything else sleeps, or the later sleeps count towards that last wait.
    for (size_t i = 0; i < ops.size(); ++i)
      waits.push_back((i + 1 < ops.size() ? ops[i + 1].time : sleeper.now.load()) - ops[i].time);
    return waits;
  }
  std::vector<Rect> Clips(const std::vector<CanvasOp>& ops) const {
    std::vector<Rect> clips;
    // A draw names the whole target as its rect and shows only the part inside its clip, while a
    // fill touches just its rect. Taking the right one of the two lets the same expectation serve
    // the way in and the way out.
    for (const CanvasOp& op : ops) clips.push_back(op.kind == CanvasOp::kDraw ? op.clip : op.rect);
    return clips;
  }
  // The canvas as it must look after a complete in-transition.
  SoftwareCanvas PictureInSlide() const {
    SoftwareCanvas expected(800, 600, kBackground);
    expected.StretchDraw(picture, kSlide, kSlide);
    return expected;
  }

  // Some tests set StopSemaphore or PauseSemaphore, and no test body clears them again.
  FlagGuard flags;
  // Must stay declared before canvas, which takes the address of its clock, just as clock must
  // precede random. Members are built in the order of declaration and destroyed in reverse.
  ScriptedSleeper sleeper;
  RecordingCanvas canvas{800, 600, &sleeper.now};
  FixedClock clock;
  ClockSeededRandom random{clock};
  FakePicture picture{37, 29};
};

struct WipeRow {
  int32_t duration;
  int32_t strips;
  int32_t wait;
};

TEST_F(EffectTest, WipeStripsAndWaits) {
  // The rows fit duration / 128 strips, at least one, and a wait of duration / strips, both
  // rounded down. 2000 gives 15 strips and 2000 / 15 = 133 ms; 255 still gives one strip, 256
  // gives two.
  const WipeRow rows[] = {{0, 1, 0},     {127, 1, 127},    {128, 1, 128},  {255, 1, 255},
                          {256, 2, 128}, {2000, 15, 133},  {5000, 39, 128}};
  for (const WipeRow& row : rows) {
    for (bool in : {true, false}) {
      for (EffectRoutine wipe : {EffectWipeLeftRight, EffectWipeTopBottom}) {
        RecordingCanvas fresh(800, 600, &sleeper.now);
        const bool horizontal = wipe == EffectWipeLeftRight;
        wipe(fresh, kSlide, picture, row.duration, in, EffectTools{kWindowColor, sleeper, random});
        const std::vector<CanvasOp> ops = fresh.Ops();
        ASSERT_EQ(ops.size(), size_t(row.strips)) << row.duration;
        // Follows the leading edge. Each piece must begin where the one before ended and span the
        // slide fully across, and the last must end at the far side, so gaps and overlaps both
        // fail.
        int32_t edge = horizontal ? kSlide.left : kSlide.top;
        for (const CanvasOp& op : ops) {
          EXPECT_EQ(op.kind, in ? CanvasOp::kDraw : CanvasOp::kFill);
          if (in) {
            EXPECT_EQ(op.rect, kSlide);
          }
          const Rect piece = in ? op.clip : op.rect;
          const Rect expected = horizontal ? Rect{edge, kSlide.top, piece.right, kSlide.bottom}
                                           : Rect{kSlide.left, edge, kSlide.right, piece.bottom};
          EXPECT_EQ(piece, expected) << row.duration;
          edge = horizontal ? piece.right : piece.bottom;
        }
        EXPECT_EQ(edge, horizontal ? kSlide.right : kSlide.bottom);
        for (size_t i = 0; i < ops.size(); ++i)
          EXPECT_EQ((i + 1 < ops.size() ? ops[i + 1].time : sleeper.now.load()) - ops[i].time, row.wait)
              << row.duration << " step " << i;
      }
    }
  }
}

TEST_F(EffectTest, WipeWorkedExampleEdges) {
  Run(EffectWipeLeftRight, 2000, true);
  const std::vector<Rect> clips = Clips(canvas.Ops());
  ASSERT_EQ(clips.size(), 15u);
  // Edge k is 80 + 640 * k / 15, multiplied before dividing: k = 1 gives 80 + 42 = 122 and k = 2
  // gives 80 + 85 = 165. Adding a rounded width of 42 each time would give 164 instead and fall
  // short of 720 at the end.
  const int32_t first_edges[] = {122, 165, 208, 250, 293};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(clips[i].right, first_edges[i]);
  EXPECT_EQ(clips[13].right, 677);
  EXPECT_EQ(clips[14], (Rect{677, 60, 720, 540}));
}

TEST_F(EffectTest, ZigZagWorkedExample) {
  Run(EffectZigZagTiles, 2000, true);
  const int32_t cx[] = {80, 293, 506, 720};
  const int32_t ry[] = {60, 220, 380, 540};
  // Pairs of row and column, counted from 1. The middle row runs from right to left, so each tile
  // touches the one before it.
  const int order[][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 2}, {2, 1}, {3, 1}, {3, 2}, {3, 3}};
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 9u);
  for (size_t k = 0; k < 9; ++k) {
    const int r = order[k][0], i = order[k][1];
    EXPECT_EQ(ops[k].clip, (Rect{cx[i - 1], ry[r - 1], cx[i], ry[r]})) << k;
  }
  for (int64_t wait : WaitsAfterOps(ops)) EXPECT_EQ(wait, 222);
}

struct TileRow {
  int32_t duration;
  int32_t grid;
  int32_t wait;
};

TEST_F(EffectTest, TileGridsAndWaits) {
  // Waits are duration / (grid * grid), rounded down. The grid grows where the finer one can wait
  // 128 ms per tile: 16 * 128 = 2048 and 25 * 128 = 3200. It is 3 even for duration 0, and still 5
  // at 5000, although 36 * 128 = 4608 would fit.
  const TileRow rows[] = {{0, 3, 0},      {2000, 3, 222}, {2047, 3, 227}, {2048, 4, 128},
                          {3000, 4, 187}, {3199, 4, 199}, {3200, 5, 128}, {5000, 5, 200}};
  for (const TileRow& row : rows) {
    for (EffectRoutine tiles : {EffectZigZagTiles, EffectRandomTiles}) {
      for (bool in : {true, false}) {
        RecordingCanvas fresh(800, 600, &sleeper.now);
        tiles(fresh, kSlide, picture, row.duration, in, EffectTools{kWindowColor, sleeper, random});
        const std::vector<CanvasOp> ops = fresh.Ops();
        ASSERT_EQ(ops.size(), size_t(row.grid * row.grid)) << row.duration;
        // Each cell of the grid comes exactly once.
        std::vector<Rect> cells;
        const int32_t g = row.grid;
        for (int32_t r = 0; r < g; ++r)
          for (int32_t i = 0; i < g; ++i)
            cells.push_back(Rect{80 + 640 * i / g, 60 + 480 * r / g, 80 + 640 * (i + 1) / g, 60 + 480 * (r + 1) / g});
        for (size_t i = 0; i < ops.size(); ++i) {
          const Rect tile = in ? ops[i].clip : ops[i].rect;
          auto found = std::find(cells.begin(), cells.end(), tile);
          ASSERT_NE(found, cells.end()) << tile;
          // Removing each cell as it is met makes a repeated tile fail the next search. With the
          // count already equal to grid * grid, this proves that the tiles cover the slide once,
          // in whatever order they come.
          cells.erase(found);
          EXPECT_EQ((i + 1 < ops.size() ? ops[i + 1].time : sleeper.now.load()) - ops[i].time, row.wait);
        }
        if (tiles == EffectZigZagTiles) {
          // Row by row from the top, alternating direction.
          for (int32_t r = 0; r < row.grid; ++r) {
            const Rect first = in ? ops[size_t(r * row.grid)].clip : ops[size_t(r * row.grid)].rect;
            EXPECT_EQ(r % 2 == 0 ? first.left : first.right, r % 2 == 0 ? kSlide.left : kSlide.right);
          }
        }
      }
    }
  }
}

TEST_F(EffectTest, RandomTilesShuffleDrawsEveryPartnerFromAllPositions) {
  // Partner 0 at every step rotates the list: the last tile comes first.
  ScriptedRandom zeros;
  EffectRandomTiles(canvas, kSlide, picture, 2000, true, EffectTools{kWindowColor, sleeper, zeros});
  // Nine draws, each from all nine positions, not from a shrinking remainder. With partner 0, step
  // i puts tile i in front and moves the former front tile to place i, so the order ends as 8, 0,
  // 1, up to 7.
  EXPECT_EQ(zeros.asked, std::vector<int32_t>(9, 9));
  const std::vector<Rect> clips = Clips(canvas.Ops());
  ASSERT_EQ(clips.size(), 9u);
  EXPECT_EQ(clips[0], (Rect{506, 380, 720, 540}));
  EXPECT_EQ(clips[1], (Rect{80, 60, 293, 220}));
  EXPECT_EQ(clips[8], (Rect{293, 380, 506, 540}));

  RecordingCanvas fresh(800, 600, &sleeper.now);
  // Step 0 swaps tiles 0 and 4, and every later step swaps a tile with itself. The centre tile
  // therefore comes first and the top-left one fifth.
  ScriptedRandom swap_first({4, 1, 2, 3, 4, 5, 6, 7, 8});
  EffectRandomTiles(fresh, kSlide, picture, 2000, false, EffectTools{kWindowColor, sleeper, swap_first});
  const std::vector<Rect> fills = Clips(fresh.Ops());
  ASSERT_EQ(fills.size(), 9u);
  EXPECT_EQ(fills[0], (Rect{293, 220, 506, 380}));
  EXPECT_EQ(fills[4], (Rect{80, 60, 293, 220}));
}

TEST_F(EffectTest, SlideLeftRightWorkedExample) {
  Run(EffectSlideLeftRight, 800, true);
  const std::vector<CanvasOp> ops = canvas.Ops();
  // 800 / 200 + 1 = 5 steps. The right edge moves by 720 / 5 = 144 from the window's left side, so
  // the first left is 144 - 640 = -496 and the last is exactly 80.
  const int32_t lefts[] = {-496, -352, -208, -64, 80};
  ASSERT_EQ(ops.size(), 9u);
  size_t at = 0;
  for (int k = 0; k < 5; ++k) {
    const Rect place{lefts[k], 60, lefts[k] + 640, 540};
    EXPECT_EQ(ops[at].kind, CanvasOp::kDraw);
    EXPECT_EQ(ops[at].rect, place);
    EXPECT_EQ(ops[at].clip, place);
    ++at;
    // From the second step on, the strip that the picture has just left is filled after the draw.
    // Five draws and four fills make the nine operations.
    if (k > 0) {
      EXPECT_EQ(ops[at].kind, CanvasOp::kFill);
      EXPECT_EQ(ops[at].rect, (Rect{lefts[k - 1], 60, lefts[k], 540}));
      EXPECT_EQ(ops[at].color, kWindowColor);
      ++at;
    }
  }
  EXPECT_EQ(sleeper.Durations(), std::vector<int32_t>(5, 200));

  RecordingCanvas out(800, 600, &sleeper.now);
  EffectSlideLeftRight(out, kSlide, picture, 800, false, EffectTools{kWindowColor, sleeper, random});
  ASSERT_EQ(out.OpCount(), 1u);
  EXPECT_EQ(out.Ops()[0].rect, kSlide);
  EXPECT_EQ(sleeper.Durations().size(), 5u);  // no wait on the way out
}

TEST_F(EffectTest, SlideTopBottomMovesFromTheWindowTop) {
  Run(EffectSlideTopBottom, 800, true);
  const std::vector<CanvasOp> ops = canvas.Ops();
  // The bottom edge moves by 540 / 5 = 108, so the first top is 108 - 480 = -372.
  const int32_t tops[] = {-372, -264, -156, -48, 60};
  ASSERT_EQ(ops.size(), 9u);
  EXPECT_EQ(ops[0].rect, (Rect{80, -372, 720, 108}));
  EXPECT_EQ(ops[2].rect, (Rect{80, tops[0], 720, tops[1]}));
  EXPECT_EQ(ops[8].rect, (Rect{80, -48, 720, 60}));
  EXPECT_EQ(ops[7].rect, kSlide);
}

TEST_F(EffectTest, ZoomWorkedExample) {
  Run(EffectZoom, 800, true);
  // Step k of 5 is k fifths of the slide's size around the centre (400, 300): k = 1 is 128 x 96,
  // hence 336 to 464 across and 252 to 348 down.
  const Rect in_places[] = {{336, 252, 464, 348}, {272, 204, 528, 396}, {208, 156, 592, 444},
                            {144, 108, 656, 492}, {80, 60, 720, 540}};
  std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ops[i].kind, CanvasOp::kDraw);
    EXPECT_EQ(ops[i].rect, in_places[i]);
  }
  EXPECT_EQ(WaitsAfterOps(ops), std::vector<int64_t>(5, 200));

  RecordingCanvas out(800, 600, &sleeper.now);
  EffectZoom(out, kSlide, picture, 800, false, EffectTools{kWindowColor, sleeper, random});
  ops = out.Ops();
  // Four shrinking draws, each followed by fills of the top, right, bottom and left borders it
  // uncovered, make 20 operations; one last fill removes the smallest picture. Draw number four is
  // therefore at index 15.
  ASSERT_EQ(ops.size(), 21u);
  EXPECT_EQ(ops[0].rect, (Rect{144, 108, 656, 492}));
  EXPECT_EQ(ops[1].rect, (Rect{80, 60, 720, 108}));
  EXPECT_EQ(ops[2].rect, (Rect{656, 108, 720, 492}));
  EXPECT_EQ(ops[3].rect, (Rect{80, 492, 720, 540}));
  EXPECT_EQ(ops[4].rect, (Rect{80, 108, 144, 492}));
  EXPECT_EQ(ops[15].rect, (Rect{336, 252, 464, 348}));
  EXPECT_EQ(ops[20].kind, CanvasOp::kFill);
  EXPECT_EQ(ops[20].rect, (Rect{336, 252, 464, 348}));
  EXPECT_EQ(sleeper.Durations(), std::vector<int32_t>(10, 200));
}

TEST_F(EffectTest, ShortOrNegativeDurationsGiveOneStep) {
  for (int32_t duration : {0, 199, -1000}) {
    for (EffectRoutine effect : {EffectZoom, EffectSlideLeftRight, EffectSlideTopBottom}) {
      RecordingCanvas fresh(800, 600, &sleeper.now);
      const int64_t before = sleeper.now;
      effect(fresh, kSlide, picture, duration, true, EffectTools{kWindowColor, sleeper, random});
      ASSERT_EQ(fresh.OpCount(), 1u);
      EXPECT_EQ(fresh.Ops()[0].rect, kSlide);
      // One step still waits the full 200 ms, even for a duration of 0 or below.
      EXPECT_EQ(sleeper.now - before, 200);
    }
    RecordingCanvas zoom_out(800, 600, &sleeper.now);
    EffectZoom(zoom_out, kSlide, picture, duration, false, EffectTools{kWindowColor, sleeper, random});
    ASSERT_EQ(zoom_out.OpCount(), 1u);
    EXPECT_EQ(zoom_out.Ops()[0].kind, CanvasOp::kFill);
  }
  RecordingCanvas wipe(800, 600, &sleeper.now);
  EffectWipeLeftRight(wipe, kSlide, picture, -1000, true, EffectTools{kWindowColor, sleeper, random});
  EXPECT_EQ(wipe.OpCount(), 1u);
}

// Whatever the steps, a complete way in leaves exactly the stretched picture in
// the slide rectangle, and a complete way out leaves it filled.
TEST_F(EffectTest, CompleteTransitionsLeaveThePictureOrTheFill) {
  for (int32_t effect = 1; effect <= 8; ++effect) {
    for (int32_t duration : {0, 800, 2000, 3000, 5000}) {
      RecordingCanvas fresh(800, 600, &sleeper.now);
      EffectTable[size_t(effect)](fresh, kSlide, picture, duration, true,
                                  EffectTools{kWindowColor, sleeper, random});
      SoftwareCanvas expected = PictureInSlide();
      // The slides fill behind the moving picture, left of or above the rectangle.
      const int32_t steps = duration / 200 + 1;
      if (effect == kEffectSlideLeftRight && steps > 1) {
        // The trail starts at the first step's left edge, with 5 steps 144 - 640 = -496, and ends
        // at the slide. A single step leaves no trail, as the picture is placed at once.
        expected.FillRect(Rect{kSlide.right / steps - 640, kSlide.top, kSlide.left, kSlide.bottom}, kWindowColor);
      }
      if (effect == kEffectSlideTopBottom && steps > 1) {
        expected.FillRect(Rect{kSlide.left, kSlide.bottom / steps - 480, kSlide.right, kSlide.top}, kWindowColor);
      }
      ASSERT_TRUE(fresh.pixels.Pixels().pixels == expected.Pixels().pixels)
          << "effect " << effect << " D " << duration;

      EffectTable[size_t(effect)](fresh, kSlide, picture, duration, false,
                                  EffectTools{kWindowColor, sleeper, random});
      // Drawn onto the same expected canvas on purpose: the way out fills the slide only, and the
      // trail of the way in stays beside it.
      expected.FillRect(kSlide, kWindowColor);
      ASSERT_TRUE(fresh.pixels.Pixels().pixels == expected.Pixels().pixels)
          << "out: effect " << effect << " D " << duration;
    }
  }
}

TEST_F(EffectTest, CutDrawsOnceAndNeverWaits) {
  PauseSemaphore = 1;  // Cut calls no wait, so it runs to its end
  Run(EffectCut, 5000, true);
  Run(EffectCut, 5000, false);
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, CanvasOp::kDraw);
  EXPECT_EQ(ops[1].kind, CanvasOp::kFill);
  EXPECT_TRUE(sleeper.Durations().empty());
}

TEST_F(EffectTest, StopDuringAWipeKeepsTheStripsDrawnSoFar) {
  sleeper.before_sleep = [](int64_t now, int32_t) {
    // Two waits of 133 ms have passed at 266, so this fires as the third begins. That wait still
    // completes and a fourth strip is drawn before the exception.
    if (now == 2 * 133) StopSemaphore = 1;
  };
  EXPECT_THROW(Run(EffectWipeLeftRight, 2000, true), EAnimator);
  const std::vector<CanvasOp> ops = canvas.Ops();
  // The flag set during the third wait is seen before the fourth wait.
  ASSERT_EQ(ops.size(), 4u);
  SoftwareCanvas expected(800, 600, kBackground);
  expected.StretchDraw(picture, kSlide, Rect{80, 60, ops[3].clip.right, 540});
  EXPECT_TRUE(canvas.pixels.Pixels().pixels == expected.Pixels().pixels);
}

TEST_F(EffectTest, ZeroDurationWipeStillChecksTheFlags) {
  StopSemaphore = 1;
  EXPECT_THROW(Run(EffectWipeTopBottom, 0, true), EAnimator);
  // The strip is drawn first and the flag is seen in the wait after it, which must take place even
  // when it lasts 0 ms.
  EXPECT_EQ(canvas.OpCount(), 1u);
}

struct ChoiceRow {
  uint8_t configured;
  bool in;
  int32_t current;
  int32_t draw;
  int32_t expected;
};

TEST(ChooseEffect, RandomAndOutOfRangeRules) {
  // On a random way in, a draw of 0 stands for effect 8, and a result equal to the current effect
  // moves on by one, with 8 going round to 1. So current 8 with draw 0 gives 1, and current 3 with
  // draw 3 gives 4. A random way out keeps the current effect and draws nothing; configured values
  // above 8 give 1.
  const ChoiceRow rows[] = {
      {0, true, 8, 0, 1},  {0, true, 3, 3, 4},  {0, true, 0, 0, 8},  {0, true, 0, 5, 5},
      {0, true, 7, 7, 8},  {0, false, 6, 0, 6}, {9, true, 0, 0, 1},  {255, false, 4, 0, 1},
      {4, false, 2, 0, 4}, {8, true, 8, 0, 8},  {1, true, 0, 0, 1},
  };
  for (const ChoiceRow& row : rows) {
    ScriptedRandom random({row.draw});
    EXPECT_EQ(ChooseEffect(row.configured, row.in, row.current, random), row.expected)
        << int(row.configured) << " " << row.in << " " << row.current << " " << row.draw;
    EXPECT_EQ(random.asked, (row.configured == 0 && row.in) ? std::vector<int32_t>{8} : std::vector<int32_t>{});
  }
}

TEST(ChooseEffect, RandomNeverRepeatsThePreviousEffect) {
  for (int32_t previous = 1; previous <= 8; ++previous) {
    for (int32_t draw = 0; draw < 8; ++draw) {
      ScriptedRandom random({draw});
      const int32_t e = ChooseEffect(0, true, previous, random);
      EXPECT_NE(e, previous);
      EXPECT_GE(e, 1);
      EXPECT_LE(e, 8);
    }
  }
}

TEST(TransitionDurationMs, TenthsToMillisecondsWithinRange) {
  EXPECT_EQ(TransitionDurationMs(20), 2000);
  EXPECT_EQ(TransitionDurationMs(0), 0);
  EXPECT_EQ(TransitionDurationMs(-5), 0);
  // Multiplying by 100 would overflow here, so the result stops at the largest value; negative
  // input gives 0.
  EXPECT_EQ(TransitionDurationMs(INT32_MAX), INT32_MAX);
}

// Wires a full context around one slide and a duration of 20 tenths, which is 2000 ms. Tests add
// the slide and choose the effect through source, and the context keeps the current effect from
// one transition to the next.
class RunTransitionTest : public ::testing::Test {
 protected:
  RunTransitionTest() {
    context.canvas = &canvas;
    context.slide_number = 1;
    context.slide_rect = kSlide;
    context.source = &source;
    context.sleeper = &sleeper;
    context.random = &random;
    context.decoded = &decoded;
    source.settings.transition_tenths = 20;
  }
  FakePicture& AddSlide(bool jpeg, std::vector<PaletteEntry> palette = {}) {
    source.slides.push_back(std::make_unique<FakePicture>(37, 29, jpeg, 1, std::move(palette)));
    // The picture is owned through a pointer, so this reference stays valid when more slides are
    // added.
    return *source.slides.back();
  }

  FlagGuard flags;
  ScriptedSleeper sleeper;
  RecordingCanvas canvas{800, 600, &sleeper.now};
  ScriptedRandom random;
  FakeSource source;
  DecodedSlides decoded;
  AnimationContext context;
};

TEST_F(RunTransitionTest, JpegIsDecodedBeforeTheFirstStepAndOnlyOnce) {
  FakePicture& slide = AddSlide(/*jpeg=*/true);
  source.settings.effect = kEffectWipeLeftRight;
  RunTransition(true, context);  // drawing an undecoded picture would throw
  RunTransition(false, context);
  EXPECT_EQ(slide.decode_count, 1);
  EXPECT_EQ(canvas.OpCount(), 30u);
  // 2000 ms make 15 strips of 133 ms, once in and once out.
  EXPECT_EQ(sleeper.now.load(), 2 * 15 * 133);
}

TEST_F(RunTransitionTest, DecodeFailurePassesOnBeforeAnythingIsDrawn) {
  AddSlide(/*jpeg=*/true).fail_decode = true;
  EXPECT_THROW(RunTransition(true, context), EPictureError);
  EXPECT_EQ(canvas.OpCount(), 0u);
}

TEST_F(RunTransitionTest, PaletteIsRealisedOnlyOnTheWayInInFullScreen) {
  AddSlide(false, {{1, 2, 3}, {4, 5, 6}});
  source.settings.effect = kEffectCut;
  for (bool full_screen : {false, true}) {
    source.full_screen = full_screen;
    RunTransition(false, context);
    EXPECT_EQ(canvas.pixels.SelectPaletteCount(), 0);
  }
  source.full_screen = false;
  RunTransition(true, context);
  EXPECT_EQ(canvas.pixels.SelectPaletteCount(), 0);
  source.full_screen = true;
  RunTransition(true, context);
  EXPECT_EQ(canvas.pixels.SelectPaletteCount(), 1);
  EXPECT_EQ(canvas.pixels.SelectedPalette(), source.slides[0]->Palette());
  EXPECT_EQ(canvas.Ops().front().kind, CanvasOp::kFill);  // the first way out
}

TEST_F(RunTransitionTest, TrueColourPictureSelectsNoPalette) {
  AddSlide(false);
  source.settings.effect = kEffectCut;
  RunTransition(true, context);
  EXPECT_EQ(canvas.pixels.SelectPaletteCount(), 0);
}

TEST_F(RunTransitionTest, RandomTakesItsEffectOutAndAvoidsItNextTime) {
  AddSlide(false);
  source.settings.effect = kEffectRandom;
  source.settings.transition_tenths = 0;
  // The first draw gives effect 3. The second gives 3 again, which is now the current effect, so
  // it becomes 4. The way out between them must not use up a draw.
  ScriptedRandom draws({3, 3});
  context.random = &draws;
  RunTransition(true, context);
  EXPECT_EQ(context.current_effect, 3);
  RunTransition(false, context);
  EXPECT_EQ(context.current_effect, 3);
  // Wipe Top->Bottom in and out, one strip each.
  const std::vector<CanvasOp> ops = canvas.Ops();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1].kind, CanvasOp::kFill);
  RunTransition(true, context);
  EXPECT_EQ(context.current_effect, 4);
  EXPECT_EQ(draws.asked, (std::vector<int32_t>{8, 8}));
}

TEST_F(RunTransitionTest, ConfiguredValuesBeyondEightCut) {
  AddSlide(false);
  source.settings.effect = 9;
  RunTransition(true, context);
  EXPECT_EQ(context.current_effect, kEffectCut);
  source.settings.effect = 255;
  RunTransition(false, context);
  EXPECT_EQ(context.current_effect, kEffectCut);
  EXPECT_EQ(canvas.OpCount(), 2u);
  EXPECT_TRUE(sleeper.Durations().empty());
}

}  // namespace
}  // namespace diascope
