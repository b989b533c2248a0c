#pragma once
// Turns an author's picture into a slide the player shows the right way: any
// format the build's codecs read, upright by its EXIF orientation, in sRGB,
// transparency on black, fitted to a screen size, as a JPEG or a BMP. Only
// the decoding differs between the builds (picture_codecs.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diascope {

enum class SlideFormat { Auto, Jpeg, Bmp };

struct ConvertOptions {
  int fit_width = 0;  // 0: no fitting
  int fit_height = 0;
  SlideFormat format = SlideFormat::Auto;
  int jpeg_quality = 90;
};

struct PreparedPicture {
  std::vector<uint8_t> bytes;  // a JPEG or BMP the player reads
  // What was done, for the author; empty when the bytes are the file's own.
  std::string change;
  // Encoded here from pixels, so not damaged: a check need only show that the
  // player's decoder takes it.
  bool encoded = false;
  // Shrunk to the fit asked for.
  bool fitted = false;
  // Encoded here: every pixel is this colour (0xRRGGBB).
  std::optional<uint32_t> one_colour;
  // Encoded here from a picture with no pixel that is not wholly transparent.
  bool transparent = false;
};

// The rule for the automatic format, for --help.
extern const char kFormatRule[];

// Throws std::runtime_error with the reason when the picture cannot be read or
// converted. A JPEG or BMP that needs no change comes back byte for byte.
// keep_going, when given, is asked before the work and, in the Windows build,
// within the decode and between its steps: false throws EDecodeCancelled, so
// a build's cancel need not wait for a large picture's conversion.
PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options,
                               const std::function<bool()>* keep_going = nullptr);

// What an author's picture is, for a list of them, read without decoding
// its pixels.
struct PictureSummary {
  std::string format;  // "JPEG", "PNG", "GIF", "TIFF", "BMP", "WebP", "HEIC", "AVIF"
  // As shown: after the EXIF orientation, which may turn it a quarter.
  int width = 0;
  int height = 0;
  // What is missing, in plain words, when a cheap look shows the file cut
  // short; empty when it looks whole (full damage shows only in decoding).
  std::string damage;
};

// Throws std::runtime_error with the reason when the bytes are no picture this
// build reads, or its header is damaged.
PictureSummary DescribePicture(const std::vector<uint8_t>& bytes);

}  // namespace diascope
