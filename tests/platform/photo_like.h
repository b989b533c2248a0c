#pragma once
// A photo-like test picture, and how far pixels are from the imaging library's.
#include <vips/vips8>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/picture.h"

namespace diascope::testing {

// A photo-like picture: smooth colour, hard edges and fine stripes that a
// filter skipping pixels would turn into false patterns.
inline Image PhotoLike(int32_t width, int32_t height) {
  Image image{width, height, {}};
  image.pixels.reserve(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t r = uint32_t(127 + 120 * std::sin(x * 0.013) * std::cos(y * 0.021));
      uint32_t g = uint32_t(y * 255 / height);
      uint32_t b = (x / 97 + y / 61) % 2 ? 230 : 20;
      if (y > height / 2 && x < width / 3) r = g = b = ((x + y) % 2) ? 255 : 0;  // one-pixel checks
      image.pixels.push_back(r << 16 | g << 8 | b);
    }
  }
  return image;
}

inline double MeanAbsoluteDifference(const Image& a, const vips::VImage& b) {
  size_t size = 0;
  auto* bytes = static_cast<uint8_t*>(b.write_to_memory(&size));
  double total = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) total += std::abs(int((a.pixels[i] >> (16 - 8 * c)) & 0xFF) - int(bytes[3 * i + c]));
  }
  g_free(bytes);
  return total / double(a.pixels.size() * 3);
}

}  // namespace diascope::testing
