#pragma once
// Reader for complete Windows BMP files, every variant that Windows displays.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace diascope {

struct DecodedBmp {
  Image image;
  std::vector<PaletteEntry> palette;  // empty for 16, 24 and 32 bits per pixel
};

// Takes the whole file from its "BM" header on. Throws EPictureError with a short
// English message when the data is refused; never reads outside [data, data+size).
DecodedBmp DecodeBmp(const uint8_t* data, size_t size);

}  // namespace diascope
