#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"

#include <stdexcept>

namespace diascope {

const char kFormatRule[] = "";

// The imaging library is not built for Windows; JPEG and BMP files go in as
// they are.
bool ConversionAvailable() { return false; }

PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options) {
  if (!IsJpegData(bytes) && !IsBmpData(bytes)) {
    throw std::runtime_error("not a BMP or JPEG file (other formats need the native build of diascope-pack)");
  }
  if (options.fit_width > 0 || options.format != SlideFormat::Auto) {
    throw std::runtime_error("--fit and --format need the native build of diascope-pack");
  }
  return {std::move(bytes), ""};
}

}  // namespace diascope
