#include "tools/lib/picture_convert.h"

#include <stdexcept>

namespace diascope {

const char kFormatRule[] = "";

// The imaging library is not built for Windows; JPEG and BMP files go in as
// they are.
bool ConversionAvailable() { return false; }

PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options) {
  const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
  const bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  if (!jpeg && !bmp) {
    throw std::runtime_error("not a BMP or JPEG file (other formats need the native build of diascope-pack)");
  }
  if (options.fit_width > 0 || options.format != SlideFormat::Auto) {
    throw std::runtime_error("--fit and --format need the native build of diascope-pack");
  }
  return {std::move(bytes), ""};
}

}  // namespace diascope
