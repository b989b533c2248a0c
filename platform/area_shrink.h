#pragma once
// Shrinking decoded pixels to an exact smaller size, each output pixel the
// average of the source area it covers.
#include <cstdint>
#include <functional>

#include "platform/picture.h"

namespace diascope {

// source shrunk to width x height, both at least 1 and at most the source's
// sides. keep_going, when set, is asked every few rows; false gives the work
// up with EDecodeCancelled. Only one source row's worth of working memory is
// held besides the result.
Image ShrinkImage(const Image& source, int32_t width, int32_t height,
                  const std::function<bool()>* keep_going = nullptr);

}  // namespace diascope
