#pragma once
// Drawing a show's slides off screen as the player draws them, for the
// packer's preview pictures and the studio's live preview.
#include <cstdint>
#include <random>

#include "payload/show_options_block.h"
#include "platform/software_canvas.h"
#include "saver/animator_core.h"

namespace diascope {

// Numbers that repeat from their seed, where the player takes its seed from
// the clock: a preview shows the same each time.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint32_t seed) : engine_(seed) {}
  int32_t Below(int32_t n) override {
    return n < 1 ? 0 : std::uniform_int_distribution<int32_t>(0, n - 1)(engine_);
  }

 private:
  std::mt19937 engine_;
};

// Where the player puts `picture` on a screen the size of the canvas.
Rect PlaceOnScreen(const Picture& picture, Size screen, Placement placement, uint8_t scaling, RandomSource& random);

// The slide at rest, as the player leaves it once it is in: the canvas in the
// window's colour and the picture decoded for its place and drawn there.
void DrawAtRest(SoftwareCanvas& canvas, Picture& picture, Placement placement, uint8_t scaling,
                RandomSource& random);

}  // namespace diascope
