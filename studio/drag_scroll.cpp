#include "studio/drag_scroll.h"

#include <algorithm>

namespace diascope {

namespace {

constexpr int32_t kFastestRows = 5;

}  // namespace

int32_t DragScrollRows(int32_t y, int32_t top, int32_t bottom, int32_t row_height) {
  if (row_height <= 0 || bottom <= top) return 0;
  const int32_t edge = std::max(row_height / 2, 1);
  // One row a tick at the edge, one more for each row's height further out.
  const auto rows = [&](int64_t into) { return int32_t(std::min<int64_t>(1 + into / row_height, kFastestRows)); };
  if (y < int64_t{top} + edge) return -rows(int64_t{top} + edge - 1 - y);
  if (y >= int64_t{bottom} - edge) return rows(y - (int64_t{bottom} - edge));
  return 0;
}

}  // namespace diascope
