#pragma once
// The one nearest-neighbour mapping used by every stretch-draw.
#include <cstdint>

namespace diascope {

// Source index (column or row) feeding destination offset d, 0 <= d < dest_len,
// when src_len pixels are stretched over dest_len: the source pixel under the
// centre of the destination pixel. Always within 0..src_len-1.
inline int32_t StretchSourceIndex(int64_t d, int64_t dest_len, int64_t src_len) {
  return static_cast<int32_t>(((2 * d + 1) * src_len) / (2 * dest_len));
}

}  // namespace diascope
