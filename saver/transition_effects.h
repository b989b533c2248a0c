#pragma once
// The transition that brings a slide in and takes it out, and its eight effects.
#include <array>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/threading.h"
#include "saver/animator_core.h"
#include "settings/show_options.h"

namespace diascope {

// What an effect draws and waits with besides its canvas.
struct EffectTools {
  Color fill;  // the window's colour
  Sleeper& sleeper;
  RandomSource& random;
};

// (canvas, slide rectangle, decoded picture, duration D in ms, in, tools). D below
// 0 counts as 0. Waits go through AnimatorWait, whose EAnimator ends the effect
// where it is.
using EffectRoutine = void (*)(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);

void EffectCut(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectWipeLeftRight(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectWipeTopBottom(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectZigZagTiles(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectRandomTiles(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectSlideLeftRight(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectSlideTopBottom(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);
void EffectZoom(Canvas&, const Rect&, const Picture&, int32_t, bool, const EffectTools&);

// The tiles effects' g x g grid for a duration of D ms: 5 x 5, fewer while a
// tile would get less than 128 ms.
int32_t TileGrid(int32_t duration);
// Tile of row r, column i (1-based) of a g x g grid over slide.
Rect Tile(const Rect& slide, int32_t g, int32_t r, int32_t i);

// Slot 0 (Random) is empty: Random is resolved before the lookup.
extern const std::array<EffectRoutine, 9> EffectTable;

// Draws the part of the picture, stretched over slide, that falls inside piece.
void ClipStretchDraw(Canvas& canvas, const Rect& slide, const Rect& piece, const Picture& picture);

// One step of the strip and tile effects: draw (in) or fill (out) the piece, then
// wait.
void PaintPiece(Canvas& canvas, const Rect& slide, const Rect& piece, const Picture& picture, bool in,
                int32_t wait, const EffectTools& tools);

// Effect number for this transition: Random picks 1..8 on the way in, avoiding
// current_effect, and repeats current_effect on the way out; 9..255 give Cut.
int32_t ChooseEffect(uint8_t configured, bool in, int32_t current_effect, RandomSource& random);

// The transition time in tenths of a second as milliseconds, kept within 0..2^31-1.
int32_t TransitionDurationMs(int32_t tenths);

// Decodes picture for drawing over drawn: a JPEG no larger than that needs,
// and either kind shrunk to drawn's exact size when larger, given up with
// EAnimator as soon as a flag is set.
void PrepareSlide(AnimationContext& context, Picture& picture, const Rect& drawn);

// Runs one transition of the context's slide: chooses and stores the effect,
// decodes the picture if needed, realises its palette on the way in in full
// screen, and runs the effect over the slide rectangle.
void RunTransition(bool in, AnimationContext& context);

}  // namespace diascope
