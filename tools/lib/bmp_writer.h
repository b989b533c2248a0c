#pragma once
// Writes pictures as Windows bitmaps the player reads: 8 bits per pixel with a
// colour table for pictures of at most 256 colours (run-length coded when that
// is smaller), else 24 bits per pixel.
#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace diascope {

// image.pixels hold 0x00RRGGBB.
std::vector<uint8_t> EncodeBmp(const Image& image);

}  // namespace diascope
