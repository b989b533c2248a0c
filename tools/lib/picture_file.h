#pragma once
// Reading an author's picture file and checking it with the player's own decoders.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/payload_writer.h"
#include "tools/lib/picture_convert.h"

namespace diascope {

struct CheckedPicture {
  PictureFile file;
  int width = 0;
  int height = 0;
  // What the player will show made up (grey rows of a cut JPEG); empty when the
  // file is intact.
  std::string damage;
  // Every pixel this colour (0xRRGGBB), when they are all one.
  std::optional<uint32_t> one_colour;
  // Converted from a picture whose every pixel was wholly transparent.
  bool transparent = false;
  // Bytes the decoded picture takes while it is shown.
  uint64_t DecodedBytes() const { return uint64_t(width) * uint64_t(height) * 4; }
};

// What a file's first bytes say it is.
inline bool IsJpegData(const std::vector<uint8_t>& b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8; }
inline bool IsBmpData(const std::vector<uint8_t>& b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

// Turns a file's bytes into the bytes to pack; throws std::runtime_error with
// the reason when it cannot.
using PictureConversion = std::function<PreparedPicture(std::vector<uint8_t>)>;

// Throws std::runtime_error("PATH: reason") when the file cannot be read or
// converted, is neither a BMP nor a JPEG, the player's decoder refuses it, or it
// cannot get the memory to decode. keep_going, when set, is asked within the
// decode: false throws EDecodeCancelled.
CheckedPicture LoadCheckedPicture(const std::string& path, const PictureConversion& convert = nullptr,
                                  const std::function<bool()>* keep_going = nullptr);

}  // namespace diascope
