/*
 * Compares two wrapping tick counts by the sign of their difference.
 */
#include "saver/input_since_start.h"

namespace diascope {

bool InputSinceStart(uint32_t last_input, uint32_t program_start) {
  // Input at 0x10 after a start at 0xFFFFFFF0 differs by 32, so it counts.
  return int32_t(last_input - program_start) > kStartTickSlackMs;
}

}  // namespace diascope
