#pragma once
// Turning a JPEG upright without re-encoding it, through libjpeg-turbo's
// lossless transforms, in either build.
#include <cstdint>
#include <optional>
#include <vector>

namespace diascope {

// The JPEG turned or flipped as its EXIF orientation (2 to 8) says, its
// markers left out (the orientation tag with them: the pixels are upright
// now); nothing when the orientation asks for no turn, or when the turn
// cannot be exact (its size is not a whole number of blocks along an edge
// the turn moves) or the transform fails or finds the data damaged.
std::optional<std::vector<uint8_t>> TurnJpegLosslessly(const std::vector<uint8_t>& jpeg, int orientation);

}  // namespace diascope
