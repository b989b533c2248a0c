#pragma once
// The list's columns sized to what they hold, within the list's width.
#include <cstdint>
#include <vector>

namespace diascope {

// Each column's width: what it wants (its widest text), never less than its
// least (its title's). Where they would not all fit `room`, the widest are
// cut to one common width, as wide as the room lets them be, and the others
// keep theirs; where even the least widths do not fit, those.
std::vector<int32_t> FitColumnWidths(const std::vector<int32_t>& wanted, const std::vector<int32_t>& least,
                                     int32_t room);

}  // namespace diascope
