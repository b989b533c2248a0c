#pragma once
// Which effects a show offers, by its motion.
#include <string>

#include "payload/show_options_block.h"
#include "settings/show_options.h"

namespace diascope {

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

}  // namespace diascope
