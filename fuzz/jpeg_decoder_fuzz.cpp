// Arbitrary bytes through the JPEG header reader and decoder: refusals are fine,
// crashes, leaks and sanitizer reports are not. The input's length also picks a
// scale to decode at and, for some inputs, a point at which to give up, so the
// scaled and the cancelled paths are fuzzed with the same data.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/exception.h"
#include "platform/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const diascope::JpegInfo info = diascope::ReadJpegHeader(data, size);
    const int shift = int(size % 4);  // 1, 1/2, 1/4, 1/8 of the size asked
    diascope::DecodeControl control;
    control.min_width = shift ? info.width >> shift : 0;
    control.min_height = shift ? info.height >> shift : 0;
    int asked = 0;
    const int give_up_at = size % 5 == 0 ? int(size / 5 % 8) + 1 : 0;
    const std::function<bool()> keep_going = [&] { return ++asked != give_up_at; };
    control.keep_going = &keep_going;
    std::string damage;
    try {
      const diascope::Image image = diascope::DecodeJpeg(data, size, control, &damage);
      const int d = diascope::JpegScaleDenominator(info.width, info.height, control.min_width, control.min_height);
      if (image.width != (info.width + d - 1) / d || image.height != (info.height + d - 1) / d ||
          image.pixels.size() != size_t(image.width) * size_t(image.height) || asked == give_up_at) {
        __builtin_trap();
      }
    } catch (const diascope::EDecodeCancelled&) {
      if (asked != give_up_at) __builtin_trap();
    }
  } catch (const diascope::EPictureError&) {
  }
  return 0;
}
