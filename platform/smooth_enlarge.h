#pragma once
// Enlarging decoded pixels to an exact larger size with a smooth filter, so a
// slide drawn larger than its pixels shows no repeated-pixel steps.
#include <cstdint>
#include <functional>

#include "platform/picture.h"

namespace diascope {

// source enlarged to width x height by Catmull-Rom interpolation, each
// direction apart; a direction kept at its size is copied exactly. Output
// pixel centres map onto source pixel centres, held inside the source, so the
// edge pixels keep the source's edge colours. width and height: at least the
// source's sides, else std::invalid_argument. keep_going, when set, is asked
// every few rows; false gives the work up with EDecodeCancelled.
Image EnlargeImage(const Image& source, int32_t width, int32_t height,
                   const std::function<bool()>* keep_going = nullptr);

// source made exactly width x height (both at least 1): averaged by area along
// a direction in which it is larger (as ShrinkImage), then enlarged smoothly
// along one in which it is smaller. Throws as those do.
Image ResizeImage(const Image& source, int32_t width, int32_t height,
                  const std::function<bool()>* keep_going = nullptr);

}  // namespace diascope
