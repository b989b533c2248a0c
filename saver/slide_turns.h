#pragma once
// Which slides a show brings in at each turn: one slide, or two portrait
// slides in a row of the show side by side on a landscape monitor.
#include <cstdint>
#include <functional>

#include "payload/show_options_block.h"
#include "platform/geometry.h"
#include "saver/animator_core.h"
#include "saver/slide_deck.h"

namespace diascope {

struct SlideTurn {
  int32_t first = 0;   // 1-based; 0 before the first turn
  int32_t second = 0;  // the right half's slide; 0 when the first shows alone
  int32_t Last() const { return second != 0 ? second : first; }
  bool operator==(const SlideTurn& o) const { return first == o.first && second == o.second; }
};

struct TurnRules {
  uint8_t order = 0;  // DisplayOrder
  RandomOrder random_order = RandomOrder::kClassic;
  bool pairs = false;  // the show pairs portrait slides, and its monitor lies landscape
};

inline bool IsPortrait(int32_t width, int32_t height) { return height > width; }
inline bool IsLandscape(Size screen) { return screen.width > screen.height; }

// Says whether slide n (1..count) is portrait.
using PortraitSlide = std::function<bool(int32_t n)>;

// The turn after `current` in sequential order: the next slide (the first
// after the last), with the one after it when pairs are on and both are
// portrait. A pair never runs over the show's end: its last slide then
// shows alone.
SlideTurn NextTurnInOrder(SlideTurn current, int32_t count, bool pairs, const PortraitSlide& portrait);

// The turn after `current` for `hand` of `deck`, in the rules' order. In
// random order a portrait slide drawn with pairs on draws the slide after it
// (in shuffled order, one no hand holds): a portrait one joins it, a
// landscape one is kept for the next turn. Shuffled, the hand holds the turn's
// slides and the kept one. An empty turn for count < 1.
SlideTurn NextTurn(SlideDeck& deck, int32_t hand, SlideTurn current, int32_t count, const TurnRules& rules,
                   const PortraitSlide& portrait, RandomSource& random);

}  // namespace diascope
