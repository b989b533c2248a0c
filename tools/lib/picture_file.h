#pragma once
// Reading an author's picture file and checking it with the player's own decoders.
#include <string>

#include "tools/lib/payload_writer.h"

namespace diascope {

struct CheckedPicture {
  PictureFile file;
  int width = 0;
  int height = 0;
};

// Throws std::runtime_error("PATH: reason") when the file cannot be read, is
// neither a BMP nor a JPEG, or the player's decoder refuses it.
CheckedPicture LoadCheckedPicture(const std::string& path);

// The same checks on bytes already in memory.
CheckedPicture CheckPictureBytes(std::vector<uint8_t> bytes);

}  // namespace diascope
