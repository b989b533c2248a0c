#include "platform/column_widths.h"

#include <algorithm>

namespace diascope {

namespace {

// The widths with every column cut to at most `cap` (not below its least),
// and their sum.
int64_t Capped(const std::vector<int32_t>& wanted, const std::vector<int32_t>& least, int32_t cap,
               std::vector<int32_t>* widths) {
  int64_t total = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const int32_t width = std::max(i < least.size() ? least[i] : 0, std::min(wanted[i], cap));
    if (widths) (*widths)[i] = width;
    total += width;
  }
  return total;
}

}  // namespace

std::vector<int32_t> FitColumnWidths(const std::vector<int32_t>& wanted, const std::vector<int32_t>& least,
                                     int32_t room) {
  std::vector<int32_t> widths(wanted.size());
  const int32_t widest = wanted.empty() ? 0 : *std::max_element(wanted.begin(), wanted.end());
  if (Capped(wanted, least, widest, &widths) <= room) return widths;
  // The sum grows with the cap: the largest cap whose sum fits.
  int32_t low = 0, high = widest;
  while (low < high) {
    const int32_t cap = low + (high - low + 1) / 2;
    if (Capped(wanted, least, cap, nullptr) <= room) {
      low = cap;
    } else {
      high = cap - 1;
    }
  }
  Capped(wanted, least, low, &widths);
  return widths;
}

}  // namespace diascope
