#pragma once
// Encoding slides as JPEG through libjpeg-turbo, in either build.
#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace diascope {

// image.pixels hold 0x00RRGGBB (the top byte is ignored); quality 1 to 100.
// Huffman tables are optimised; colour is subsampled 2x2 below quality 90
// and kept whole from 90 on. Throws std::runtime_error with libjpeg's message
// when it fails (it only does when out of memory).
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);

}  // namespace diascope
