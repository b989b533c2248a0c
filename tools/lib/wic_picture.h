#pragma once
// Pictures read through the system's imaging codecs (Windows build only):
// PNG, GIF, TIFF and whatever else has a codec installed (HEIC, WebP).
#include <cstdint>
#include <vector>

#include "platform/picture.h"
#include "tools/lib/slide_pixels.h"

namespace diascope {

// The first frame's stored size, read from its header. Throws
// std::runtime_error with the codecs' reason when none reads the bytes.
PixelSize SystemCodecFrameSize(const std::vector<uint8_t>& bytes);

// The first frame's pixels as stored (not turned), 0xAARRGGBB with straight
// alpha.
// Throws std::runtime_error with the reason when the bytes cannot be decoded.
Image DecodeWithSystemCodecs(const std::vector<uint8_t>& bytes);

}  // namespace diascope
