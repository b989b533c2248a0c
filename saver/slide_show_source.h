#pragma once
// What the slide show reads from the rest of the program, asked at each use.
#include <cstdint>

#include "payload/show_options_block.h"
#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/picture.h"

namespace diascope {

// The window's colour by its design; every clear and every fill uses it.
constexpr Color kWindowColor = 0x000000;

// The slide show's share of the settings record.
struct ShowSettings {
  int32_t transition_tenths = 0;  // tenths of a second per transition
  int32_t sustain_seconds = 0;
  uint8_t effect = 0;   // TransitionEffect
  uint8_t scaling = 0;  // ImageScaling
  uint8_t order = 0;    // DisplayOrder
  Placement placement = Placement::kClassic;
  Motion motion = Motion::kClassic;
  RandomOrder random_order = RandomOrder::kClassic;  // in random order only
  bool portrait_pairs = false;
};

class SlideCaptions;
class ScreenClock;

class SlideShowSource {
 public:
  virtual ~SlideShowSource() = default;
  virtual int32_t SlideCount() const = 0;
  // number is 1..SlideCount().
  virtual Picture& Slide(int32_t number) const = 0;
  virtual ShowSettings Settings() const = 0;
  virtual Size ScreenSize() const = 0;
  virtual bool FullScreen() const = 0;
  // The captions drawn onto this show's slides; none by default.
  virtual SlideCaptions* Captions() const { return nullptr; }
  // The clock over this show's frames; none by default.
  virtual ScreenClock* OnScreenClock() const { return nullptr; }
};

}  // namespace diascope
