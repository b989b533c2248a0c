#pragma once
// A flat-colour 24-bit picture (the pixel rows of a BMP, 1920 wide) coded by
// the packer's own coder: the clip art that records really hold, where the
// row-by-row spans, their lengths and the copies from other distances come
// from the coder rather than from a fixed recipe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/expand_blob_bench_data.h"
#include "tools/lib/blob_coder.h"

namespace diascope::bench {

// Smooth waves cut into a few colours (irregular areas, as in posterized
// drawings) with some discs of other colours on top.
inline std::vector<uint8_t> FlatColourPixels(size_t size) {
  constexpr size_t kWidth = 1920, kRow = 3 * kWidth;
  constexpr uint8_t kPalette[8][3] = {{0x20, 0x40, 0xC0}, {0xF0, 0xD0, 0x30}, {0x30, 0xA0, 0x50}, {0xE0, 0x50, 0x40},
                                      {0xF8, 0xF4, 0xEC}, {0x60, 0x30, 0x90}, {0x10, 0x18, 0x20}, {0x90, 0xC8, 0xE8}};
  const size_t height = (size + kRow - 1) / kRow;
  std::vector<uint8_t> pixels(height * kRow);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < kWidth; ++x) {
      const double fx = double(x), fy = double(y);
      const double wave = std::sin(fx / 97.0) + std::sin(fy / 71.0) + std::sin((fx + 1.7 * fy) / 233.0) +
                          0.5 * std::sin(std::hypot(fx - 700.0, fy - 400.0) / 41.0);
      size_t colour = size_t(std::fmod(wave + 3.5, 7.0) / 7.0 * 6.0);
      // Discs every 400 pixels, radius 120.
      const double dx = std::fmod(fx, 400.0) - 200.0, dy = std::fmod(fy, 400.0) - 200.0;
      if (dx * dx + dy * dy < 120.0 * 120.0) colour = 6 + ((x / 400 + y / 400) & 1);
      for (int c = 0; c < 3; ++c) pixels[y * kRow + 3 * x + size_t(c)] = kPalette[colour][c];
    }
  }
  pixels.resize(size);
  return pixels;
}

inline CodedRecord FlatColourPicture(size_t size) {
  CodedRecord rec;
  rec.kind = "drawn";
  rec.expanded = FlatColourPixels(size);
  rec.coded = EncodeBlob(rec.expanded.data(), rec.expanded.size());
  return rec;
}

}  // namespace diascope::bench
