// Feeds arbitrary bytes to the bitmap reader: it must refuse or decode, never
// read outside the buffer or allocate past its caps.
#include <cstddef>
#include <cstdint>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const diascope::DecodedBmp bmp = diascope::DecodeBmp(data, size);
    const diascope::Image& image = bmp.image;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) ||
        bmp.palette.size() > 256) {
      __builtin_trap();
    }
  } catch (const diascope::EPictureError&) {
  }
  return 0;
}
