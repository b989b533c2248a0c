#pragma once
// The user's slide-show choices as the settings record stores them. Readers
// accept any byte: values outside these lists have meanings of their own.
#include <cstdint>
#include <string>

#include "payload/show_options_block.h"

namespace diascope {

enum TransitionEffect : uint8_t {
  kEffectRandom = 0,
  kEffectCut = 1,
  kEffectWipeLeftRight = 2,
  kEffectWipeTopBottom = 3,
  kEffectZigZagTiles = 4,
  kEffectRandomTiles = 5,
  kEffectSlideLeftRight = 6,
  kEffectSlideTopBottom = 7,
  kEffectZoom = 8,
  kEffectCrossFade = 9,
  kEffectPanAndZoom = 10,
};

// The effect values a player of `motion` draws, from 0 up: Random and the
// eight, and in smooth motion the cross-fade and pan and zoom too. Any other
// value plays as Cut.
constexpr int EffectCount(Motion motion) { return motion == Motion::kSmooth ? 11 : 9; }

// The names the settings dialogs list for those values, in value order, one a
// line, so that an entry's index is the value stored.
inline std::string EffectEntries(Motion motion) {
  std::string entries =
      "Random\nCut\nWipe Left->Right\nWipe Top->Bottom\nZig-Zag Tiles\nRandom Tiles\n"
      "Slide Left->Right\nSlide Top->Bottom\nZoom In/Out";
  if (motion == Motion::kSmooth) entries += "\nCross-Fade\nPan and Zoom";
  return entries;
}

enum ImageScaling : uint8_t {
  kScaleCentered = 0,
  kScaleRandomPosition = 1,
  kScaleToFit = 2,
  kStretchToFit = 3,
};

enum DisplayOrder : uint8_t {
  kOrderSequential = 0,
  kOrderRandom = 1,
};

}  // namespace diascope
