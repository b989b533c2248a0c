#pragma once
// The user's slide-show choices as the settings record stores them. Readers
// accept any byte: values outside these lists have meanings of their own.
#include <cstdint>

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
