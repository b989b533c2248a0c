#pragma once
// The pixel work of a conversion, the packer's own in both builds so that
// they write the same bytes: turning a picture upright by its EXIF
// orientation, the size it is fitted to, and the store rule that picks BMP or
// JPEG.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "tools/lib/picture_convert.h"

namespace diascope {

// The stored pixels shown as the orientation (1 to 8) says: 2 mirrored, 3
// turned half, 4 flipped, 5 transposed, 6 turned a quarter clockwise, 7
// transversed, 8 turned a quarter anticlockwise. Any other value: unchanged
// (and not copied when handed over).
Image Upright(Image stored, int orientation);

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
};

// width x height shrunk, shape kept, to lie within the fit box and touch it;
// unchanged when it already lies within, or when no fit is asked.
PixelSize FittedSize(int32_t width, int32_t height, const ConvertOptions& options);

// Whether the picture has at most 256 colours (then a BMP may be smaller).
bool HasFewColours(const Image& image);

// The colour (0xRRGGBB) of every pixel when they are all one.
std::optional<uint32_t> OneColour(const Image& image);

// The slide's bytes by the store rule (kFormatRule, or options.format) at
// options.jpeg_quality, with its one colour when it has one; the change text
// names the picture's format and size before (`format`, `original`) and
// whether it was `turned` upright.
PreparedPicture StoreSlide(const Image& image, const ConvertOptions& options, const std::string& format,
                           PixelSize original, bool fitted, bool turned);

// "PNG 4000 x 3000 to JPEG 1920 x 1440", then ", turned upright" when it was.
std::string DescribeChange(const std::string& format, int width, int height, const std::string& to, int to_width,
                           int to_height, bool turned);

}  // namespace diascope
