#pragma once
// Text drawn once into coverage pixels, so that the show can lay it over a
// slide: the system's font on Windows, a fake in the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace diascope {

// One line of text: per pixel, 0 where the text is not, 255 where it fully is.
struct TextMask {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> coverage;  // rows top-down
  uint8_t At(int32_t x, int32_t y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

class TextRaster {
 public:
  virtual ~TextRaster() = default;
  // text (in the show's code page) in a font whose lines are pixel_height
  // tall, cut with an ellipsis to at most max_width pixels. Empty when
  // nothing can be drawn.
  virtual TextMask Draw(const std::string& text, int32_t pixel_height, int32_t max_width) = 0;
};

}  // namespace diascope
