/*
 * Plays one slide transition on a canvas, holding the caller in its waits until the effect is
 * done. RunTransition settles the effect number, has the slide decoded and calls the routine at
 * that index of EffectTable. Strip and tile effects paint the slide piece by piece through
 * PaintPiece, while the sliding and zooming ones redraw the whole picture at each step and fill
 * what it uncovers. The number is kept in the context, so a random choice made on the way in can
 * be repeated on the way out.
 */
#include "saver/transition_effects.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "saver/decoded_slides.h"
#include "saver/pair_picture.h"
#include "saver/slide_captions.h"
#include "saver/slide_show_source.h"

namespace diascope {

namespace {

// Edges are computed in 64 bits: a long transition has millions of steps.
int32_t Edge(int32_t from, int32_t span, int64_t k, int64_t n) {
  // Each edge is worked out from the start instead of adding up steps, so rounding does not build
  // up and k == n lands exactly on the far side: a span of 100 in 3 steps gives 33, 66, 100.
  return int32_t(from + (int64_t{span} * k) / n);
}

int32_t NonNegative(int32_t duration) { return duration < 0 ? 0 : duration; }

// Each strip gets at least 128 ms unless there is just one: 1000 ms gives 7 strips of 142 ms. The
// minimum of 1 keeps the callers' duration / n from dividing by zero.
int32_t WipeSteps(int32_t duration) { return std::max(duration / 128, 1); }

// Never 0, since the count is a divisor later. 1000 ms gives 6 steps, and 0 ms still gives one.
int32_t SlideSteps(int32_t duration) { return duration / 200 + 1; }

constexpr int32_t kSlideStepMs = 200;

}  // namespace

int32_t TileGrid(int32_t duration) {
  // 5 x 5 needs 3200 ms and 4 x 4 needs 2048 ms; anything shorter gets 3 x 3, even 0 ms.
  int32_t g = 5;
  while (g > 3 && duration < g * g * 128) --g;
  return g;
}

Rect Tile(const Rect& s, int32_t g, int32_t r, int32_t i) {
  // Neighbouring tiles compute their shared side from the same Edge arguments, so they meet
  // without gap or overlap.
  return Rect{Edge(s.left, s.right - s.left, i - 1, g), Edge(s.top, s.bottom - s.top, r - 1, g),
              Edge(s.left, s.right - s.left, i, g), Edge(s.top, s.bottom - s.top, r, g)};
}

void ClipStretchDraw(Canvas& canvas, const Rect& slide, const Rect& piece, const Picture& picture) {
  // The destination stays the whole slide, so each piece shows its part at the final scale and the
  // pieces join up.
  canvas.StretchDraw(picture, slide, piece);
}

void PaintPiece(Canvas& canvas, const Rect& slide, const Rect& piece, const Picture& picture, bool in,
                int32_t wait, const EffectTools& tools) {
  if (in) {
    ClipStretchDraw(canvas, slide, piece, picture);
  } else {
    canvas.FillRect(piece, tools.fill);
  }
  AnimatorWait(wait, tools.sleeper);
}

void EffectCut(Canvas& canvas, const Rect& s, const Picture& picture, int32_t, bool in, const EffectTools& tools) {
  // Done in one call with no wait; the duration is ignored.
  if (in) {
    canvas.StretchDraw(picture, s, s);
  } else {
    canvas.FillRect(s, tools.fill);
  }
}

void EffectWipeLeftRight(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                         const EffectTools& tools) {
  duration = NonNegative(duration);
  const int32_t n = WipeSteps(duration);
  const int32_t wait = duration / n;
  int32_t left = s.left;
  for (int32_t k = 1; k <= n; ++k) {
    // The strip starts where the last one ended. When the slide has fewer columns than n some
    // strips are empty, but they still wait, so the timing holds.
    const int32_t right = Edge(s.left, s.right - s.left, k, n);
    PaintPiece(canvas, s, Rect{left, s.top, right, s.bottom}, picture, in, wait, tools);
    left = right;
  }
}

void EffectWipeTopBottom(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                         const EffectTools& tools) {
  duration = NonNegative(duration);
  const int32_t n = WipeSteps(duration);
  const int32_t wait = duration / n;
  int32_t top = s.top;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t bottom = Edge(s.top, s.bottom - s.top, k, n);
    PaintPiece(canvas, s, Rect{s.left, top, s.right, bottom}, picture, in, wait, tools);
    top = bottom;
  }
}

void EffectZigZagTiles(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                       const EffectTools& tools) {
  duration = NonNegative(duration);
  const int32_t g = TileGrid(duration);
  const int32_t wait = duration / (g * g);
  for (int32_t r = 1; r <= g; ++r) {
    for (int32_t step = 1; step <= g; ++step) {
      // Odd rows run left to right and even rows back again: with g = 4, row 2 visits columns 4,
      // 3, 2, 1.
      const int32_t i = (r % 2 == 1) ? step : g + 1 - step;
      PaintPiece(canvas, s, Tile(s, g, r, i), picture, in, wait, tools);
    }
  }
}

void EffectRandomTiles(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                       const EffectTools& tools) {
  duration = NonNegative(duration);
  const int32_t g = TileGrid(duration);
  const int32_t count = g * g;
  // Room for the 5 x 5 grid, the largest TileGrid returns; a larger grid there needs a larger
  // array here.
  std::array<Rect, 25> tiles;
  for (int32_t r = 1; r <= g; ++r) {
    for (int32_t i = 1; i <= g; ++i) tiles[size_t((r - 1) * g + (i - 1))] = Tile(s, g, r, i);
  }
  // Every partner is drawn from all positions, not only the unvisited ones.
  for (int32_t p = 0; p < count; ++p) {
    const int32_t j = tools.random.Below(count);
    // Swapping only reorders the tiles, so each is still painted exactly once, even when j equals
    // p.
    std::swap(tiles[size_t(p)], tiles[size_t(j)]);
  }
  const int32_t wait = duration / count;
  for (int32_t p = 0; p < count; ++p) PaintPiece(canvas, s, tiles[size_t(p)], picture, in, wait, tools);
}

void EffectSlideLeftRight(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                          const EffectTools& tools) {
  // There is no movement on the way out: one fill clears the slide at once.
  if (!in) {
    canvas.FillRect(s, tools.fill);
    return;
  }
  const int32_t n = SlideSteps(NonNegative(duration));
  const int32_t width = s.right - s.left;
  int32_t previous_left = 0;
  // The right edge travels from the window's edge, not from the slide's left.
  for (int32_t k = 1; k <= n; ++k) {
    // For a slide from 100 to 500 in 4 steps, right is 125, 250, 375, 500 and left is -275, -150,
    // -25, 100.
    const int32_t right = Edge(0, s.right, k, n);
    const int32_t left = right - width;
    const Rect place{left, s.top, right, s.bottom};
    canvas.StretchDraw(picture, place, place);
    // Clears only the strip the picture has just moved off, after the new place is drawn, so the
    // picture itself is never blanked. The first step has no earlier place to clear.
    if (k > 1) canvas.FillRect(Rect{previous_left, s.top, left, s.bottom}, tools.fill);
    previous_left = left;
    AnimatorWait(kSlideStepMs, tools.sleeper);
  }
}

void EffectSlideTopBottom(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                          const EffectTools& tools) {
  if (!in) {
    canvas.FillRect(s, tools.fill);
    return;
  }
  const int32_t n = SlideSteps(NonNegative(duration));
  const int32_t height = s.bottom - s.top;
  int32_t previous_top = 0;
  for (int32_t k = 1; k <= n; ++k) {
    // The last step gives s.bottom exactly, so top becomes s.top and the picture comes to rest on
    // the slide rectangle.
    const int32_t bottom = Edge(0, s.bottom, k, n);
    const int32_t top = bottom - height;
    const Rect place{s.left, top, s.right, bottom};
    canvas.StretchDraw(picture, place, place);
    if (k > 1) canvas.FillRect(Rect{s.left, previous_top, s.right, top}, tools.fill);
    previous_top = top;
    AnimatorWait(kSlideStepMs, tools.sleeper);
  }
}

void EffectZoom(Canvas& canvas, const Rect& s, const Picture& picture, int32_t duration, bool in,
                const EffectTools& tools) {
  const int32_t n = SlideSteps(NonNegative(duration));
  const int32_t hw = (s.right - s.left) >> 1;
  const int32_t hh = (s.bottom - s.top) >> 1;
  // Step 0 is the whole slide and higher steps shrink it towards its centre: a width of 400 with n
  // = 4 loses 50 on each side at step 1. Step n would leave almost nothing, so both directions
  // stop at n - 1.
  auto zoomed = [&](int32_t step) {
    const int32_t dx = int32_t((int64_t{hw} * step) / n);
    const int32_t dy = int32_t((int64_t{hh} * step) / n);
    return Rect{s.left + dx, s.top + dy, s.right - dx, s.bottom - dy};
  };
  if (in) {
    // Each rectangle contains the one before it, so nothing needs filling.
    for (int32_t step = n - 1; step >= 0; --step) {
      const Rect place = zoomed(step);
      canvas.StretchDraw(picture, place, place);
      AnimatorWait(kSlideStepMs, tools.sleeper);
    }
    return;
  }
  Rect current = s;
  for (int32_t step = 1; step <= n - 1; ++step) {
    const Rect previous = current;
    current = zoomed(step);
    canvas.StretchDraw(picture, current, current);
    // These four fills cover the ring between the two rectangles: the top and bottom bands take
    // the corners, the side bands only the height of the current one.
    canvas.FillRect(Rect{previous.left, previous.top, previous.right, current.top}, tools.fill);
    canvas.FillRect(Rect{current.right, current.top, previous.right, current.bottom}, tools.fill);
    canvas.FillRect(Rect{previous.left, current.bottom, previous.right, previous.bottom}, tools.fill);
    canvas.FillRect(Rect{previous.left, current.top, current.left, current.bottom}, tools.fill);
    AnimatorWait(kSlideStepMs, tools.sleeper);
  }
  // Clears the last, smallest rectangle. With n == 1 the loop has not run, and this fills the
  // whole slide.
  canvas.FillRect(current, tools.fill);
  AnimatorWait(kSlideStepMs, tools.sleeper);
}

// The position is the effect number, so the order must match the numbers in the settings.
const std::array<EffectRoutine, 9> EffectTable = {
    nullptr,           EffectCut,           EffectWipeLeftRight,  EffectWipeTopBottom, EffectZigZagTiles,
    EffectRandomTiles, EffectSlideLeftRight, EffectSlideTopBottom, EffectZoom,
};

int32_t ChooseEffect(uint8_t configured, bool in, int32_t current_effect, RandomSource& random) {
  int32_t e = configured;
  if (e == kEffectRandom) {
    if (in) {
      int32_t r = random.Below(8);
      if (r == 0) r = 8;
      // With current_effect 8, a draw of 0 becomes 8 and then 9, which the range check below turns
      // into Cut.
      if (r == current_effect) r = r + 1;
      e = r;
    } else {
      e = current_effect;
    }
  }
  if (e >= 9 || e < 0) e = 0;
  if (e == 0) e = kEffectCut;
  return e;
}

int32_t TransitionDurationMs(int32_t tenths) {
  // Multiplied in 64 bits, as 30000000 tenths would already overflow 32; that value is capped
  // below, while 50 tenths gives 5000.
  const int64_t ms = int64_t{tenths} * 100;
  if (ms < 0) return 0;
  return ms > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(ms);
}

void PrepareSlide(AnimationContext& context, Picture& picture, const Rect& drawn) {
  const DecodeControl control =
      DecodeForDrawing(drawn.right - drawn.left, drawn.bottom - drawn.top, &AnimatorFlagsClear());
  try {
    context.decoded->Prepare(picture, control);
  } catch (const EDecodeCancelled&) {
    // A cancelled decode leaves as the same exception as a broken wait, so callers have one kind
    // of stop to handle.
    throw EAnimator();
  }
}

void RunTransition(bool in, AnimationContext& context) {
  const SlideShowSource& source = *context.source;
  const ShowSettings settings = source.Settings();
  // An effect set in advance wins on the way in and is cleared as it is taken, so it serves one
  // transition; no random number is drawn for it.
  const int32_t effect = in && context.next_effect != 0
                             ? std::exchange(context.next_effect, 0)
                             : ChooseEffect(settings.effect, in, context.current_effect, *context.random);
  // Stored before decoding, so it stands even when PrepareSlide throws.
  context.current_effect = effect;

  Picture& picture = ShownSlide(context);
  PrepareSlide(context, picture, context.slide_rect);
  if (in && source.FullScreen() && !picture.Palette().empty()) context.canvas->SelectPalette(picture.Palette());

  const EffectTools tools{kWindowColor, *context.sleeper, *context.random};
  const int32_t duration = TransitionDurationMs(settings.transition_tenths);
  // Captions are laid out in the picture's own pixels, not in the slide rectangle, and are then
  // stretched together with it.
  const Image* pixels = context.captions ? &picture.Pixels() : nullptr;
  const std::vector<CaptionPart> parts =
      pixels ? ShownCaptionParts(context, picture, Size{pixels->width, pixels->height},
                                 Rect{0, 0, pixels->width, pixels->height})
             : std::vector<CaptionPart>{};
  if (pixels && context.captions->HasAny(parts)) {
    // The picture keeps its pixels while the effect draws; the captions are
    // drawn on a copy of them, made once for the way in and out.
    const std::shared_ptr<const Image> shown =
        context.captions->Captioned(parts, std::shared_ptr<const Image>(std::shared_ptr<const Image>(), pixels));
    // The pointer handed to Captioned has no owner and never frees the pixels, so the picture must
    // keep them until the effect returns.
    const CaptionedView captioned(picture, shown);
    EffectTable[size_t(effect)](*context.canvas, context.slide_rect, captioned, duration, in, tools);
    return;
  }
  EffectTable[size_t(effect)](*context.canvas, context.slide_rect, picture, duration, in, tools);
}

}  // namespace diascope
