#include <vips/vips.h>

#include "tools/lib/imaging_library.h"
#include "tools/lib/picture_kind.h"

namespace diascope {

const char kNotAPicture[] =
    "not a picture this packer reads: its first bytes are not those of a JPEG, BMP, PNG, GIF, WebP, TIFF, HEIC, "
    "AVIF or SVG file";

// The imaging library's own choice of reader, which looks at signatures only.
bool ReadsPictureKind(const std::vector<uint8_t>& head) {
  StartImagingLibrary();
  if (head.empty()) return false;
  if (vips_foreign_find_load_buffer(head.data(), head.size())) return true;
  vips_error_clear();
  return false;
}

}  // namespace diascope
