#pragma once
// One slide of a smooth show as the player's own smooth show draws it, on a
// scripted display: every frame it puts on the screen, and when.
#include <cstdint>
#include <functional>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "saver/animator_core.h"
#include "saver/slide_show_source.h"

namespace diascope {

struct SmoothSlidePreview {
  Picture* slide = nullptr;
  Picture* next = nullptr;  // what an effect that blends into the next slide blends into
  // The show's; `effect` is the slide's own (1..10). The sustain is used only
  // by Pan and Zoom, whose movement it paces.
  ShowSettings settings;
  Size screen;
  int32_t frame_ms = 40;   // the display's refresh
  // The slide at rest, in whole seconds (rounded up); of Pan and Zoom, how
  // much of its movement, to the ms.
  int32_t rest_ms = 1000;
};

// The screen's frames from black: the slide's way in, its rest and its way
// out and the pause after it, or, for an effect that blends into the next
// slide, the rest and the next slide's way in (Pan and Zoom: its way in and
// rest_ms of its movement), placed and seeded by `random`. `frame` gets each
// frame as it is put on the screen, and its time in ms from the start.
// Returns the time the animation ends. Throws what the show throws for a
// slide it cannot decode.
int64_t PlaySmoothSlide(const SmoothSlidePreview& preview, RandomSource& random,
                        const std::function<void(const Image& frame, int64_t at_ms)>& frame);

}  // namespace diascope
