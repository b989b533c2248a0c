// Arbitrary bytes through the JPEG header reader and decoder: refusals are fine,
// crashes, leaks and sanitizer reports are not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const diascope::JpegInfo info = diascope::ReadJpegHeader(data, size);
    // Larger pictures are legitimate but take seconds under the sanitizers; the
    // decoder paths are the same at 4 megapixels.
    if (int64_t{info.width} * info.height > (int64_t{1} << 22)) return 0;
    std::string damage;
    const diascope::Image image = diascope::DecodeJpeg(data, size, &damage);
    if (image.width != info.width || image.height != info.height ||
        image.pixels.size() != size_t(image.width) * size_t(image.height)) {
      __builtin_trap();
    }
  } catch (const diascope::EPictureError&) {
  }
  return 0;
}
