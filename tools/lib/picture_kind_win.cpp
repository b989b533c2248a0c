#include <stdexcept>

#include "tools/lib/picture_file.h"
#include "tools/lib/picture_format.h"
#include "tools/lib/picture_kind.h"
#include "tools/lib/wic_picture.h"

namespace diascope {

const char kNotAPicture[] =
    "not a picture this packer reads: its first bytes are not those of a JPEG, BMP, PNG, GIF or TIFF file, and no "
    "imaging codec of this system takes it";

// The player's own kinds by their signatures; any other when a system codec
// takes its header.
bool ReadsPictureKind(const std::vector<uint8_t>& head) {
  if (head.empty()) return false;
  if (IsJpegData(head) || IsBmpData(head) || !PictureFormatName(head.data(), head.size()).empty()) return true;
  try {
    SystemCodecFrameSize(head);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace diascope
