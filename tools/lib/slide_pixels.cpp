/*
 * Turns a decoded picture upright, works out the size it should be fitted to, and encodes it as a
 * slide. StoreSlide is the last step: it takes pixels that are already turned and fitted, and uses
 * the `original`, `fitted` and `turned` it is handed only to report what was done. Its choice
 * between BMP and JPEG rests on HasFewColours and then on the two encoded sizes. Colours are
 * compared by their low 24 bits throughout.
 */
#include "tools/lib/slide_pixels.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "tools/lib/bmp_writer.h"
#include "tools/lib/jpeg_encoder.h"

namespace diascope {

const char kFormatRule[] =
    "a picture of at most 256 colours becomes a BMP when its BMP is smaller than\n"
    "its JPEG; every other picture becomes a JPEG";

Image Upright(Image stored, int orientation) {
  // Orientation 1 is upright already, so it returns here with the values out of range.
  if (orientation < 2 || orientation > 8) return stored;
  const int32_t w = stored.width, h = stored.height;
  const bool quarter = orientation >= 5;
  Image out;
  out.width = quarter ? h : w;
  out.height = quarter ? w : h;
  out.pixels.resize(size_t(w) * size_t(h));
  // For each shown pixel, the stored column and row it comes from.
  const bool mirror_x = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
  const bool mirror_y = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
  uint32_t* to = out.pixels.data();
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      // For a quarter turn the shown row picks the stored column. With 3 x 2 stored pixels and
      // orientation 6, the shown top-left takes column 0 of row 1, the stored bottom-left.
      int32_t sx = quarter ? y : x, sy = quarter ? x : y;
      if (mirror_x) sx = w - 1 - sx;
      if (mirror_y) sy = h - 1 - sy;
      *to++ = stored.pixels[size_t(sy) * size_t(w) + size_t(sx)];
    }
  }
  return out;
}

PixelSize FittedSize(int32_t width, int32_t height, const ConvertOptions& options) {
  const int64_t box_w = options.fit_width, box_h = options.fit_height;
  if (box_w <= 0 || box_h <= 0 || (width <= box_w && height <= box_h)) return {width, height};
  // The side that limits keeps the box's size exactly; the other is rounded.
  if (int64_t(width) * box_h >= int64_t(height) * box_w) {
    // A very flat picture would round to no height at all: 5000 x 1 in 100 x 100 gives 0.02,
    // raised to 1.
    return {int32_t(box_w), int32_t(std::max<int64_t>(1, std::llround(double(height) * box_w / width)))};
  }
  return {int32_t(std::max<int64_t>(1, std::llround(double(width) * box_h / height))), int32_t(box_h)};
}

bool HasFewColours(const Image& image) {
  constexpr size_t kMostBmpColours = 256;
  std::unordered_set<uint32_t> colours;
  for (const uint32_t pixel : image.pixels) {
    // The count is checked only when a colour is new, and the scan ends at the 257th.
    if (colours.insert(pixel & 0xFFFFFF).second && colours.size() > kMostBmpColours) return false;
  }
  return true;
}

std::optional<uint32_t> OneColour(const Image& image) {
  // A picture without pixels has no colour to report, and pixels[0] must not be read.
  if (image.pixels.empty()) return std::nullopt;
  const uint32_t first = image.pixels[0] & 0xFFFFFF;
  for (const uint32_t pixel : image.pixels) {
    if ((pixel & 0xFFFFFF) != first) return std::nullopt;
  }
  return first;
}

std::string DescribeChange(const std::string& format, int width, int height, const std::string& to, int to_width,
                           int to_height, bool turned) {
  return format + " " + std::to_string(width) + " x " + std::to_string(height) + " to " + to + " " +
         std::to_string(to_width) + " x " + std::to_string(to_height) + (turned ? ", turned upright" : "");
}

PreparedPicture StoreSlide(const Image& image, const ConvertOptions& options, const std::string& format,
                           PixelSize original, bool fitted, bool turned) {
  const std::optional<uint32_t> one_colour = OneColour(image);
  // Both formats end here, so the record differs only in its bytes and the format named; the new
  // size is read from `image`.
  const auto result = [&](std::vector<uint8_t> bytes, const char* to) {
    PreparedPicture prepared;
    prepared.bytes = std::move(bytes);
    prepared.change = DescribeChange(format, original.width, original.height, to, image.width, image.height, turned);
    prepared.encoded = true;
    prepared.fitted = fitted;
    prepared.one_colour = one_colour;
    return prepared;
  };
  if (options.format == SlideFormat::Bmp) return result(EncodeBmp(image), "BMP");
  std::vector<uint8_t> jpeg = EncodeJpeg(image, options.jpeg_quality);
  // The JPEG is made first because its size is what the BMP has to beat; on a tie the JPEG is
  // kept. With a format asked for, nothing is compared.
  if (options.format == SlideFormat::Auto && HasFewColours(image)) {
    std::vector<uint8_t> bmp = EncodeBmp(image);
    if (bmp.size() < jpeg.size()) return result(std::move(bmp), "BMP");
  }
  return result(std::move(jpeg), "JPEG");
}

}  // namespace diascope
