#include "platform/area_shrink.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/exception.h"

namespace diascope {

namespace {

constexpr int kWeightBits = 14;  // a tap's weights sum to 1 << kWeightBits
constexpr int kRowsPerCheck = 16;

// For each output index of one axis, the source indices its area covers and
// how much of it each one is.
struct Taps {
  std::vector<int32_t> first;   // per output: first source index
  std::vector<uint32_t> start;  // per output: its weights' place in weights, and one past the last
  std::vector<uint16_t> weights;
};

Taps AreaTaps(int32_t source, int32_t output) {
  Taps taps;
  taps.first.resize(size_t(output));
  taps.start.resize(size_t(output) + 1);
  // In units of 1/output of a source pixel, output i covers [i * source, (i + 1) * source).
  const int64_t unit = output;
  for (int32_t i = 0; i < output; ++i) {
    const int64_t lo = int64_t{i} * source, hi = lo + source;
    const int64_t j0 = lo / unit, j1 = (hi - 1) / unit;
    taps.first[size_t(i)] = int32_t(j0);
    taps.start[size_t(i)] = uint32_t(taps.weights.size());
    // Rounded at each edge rather than each share, so the shares sum exactly.
    const auto edge = [&](int64_t at) {
      return ((at - lo) * (int64_t{1} << kWeightBits) + source / 2) / source;
    };
    for (int64_t j = j0; j <= j1; ++j) {
      const int64_t from = std::max(j * unit, lo), to = std::min((j + 1) * unit, hi);
      taps.weights.push_back(uint16_t(edge(to) - edge(from)));
    }
  }
  taps.start[size_t(output)] = uint32_t(taps.weights.size());
  return taps;
}

// One source row shrunk across, each channel as its value times 256.
void ShrinkRow(const uint32_t* row, const Taps& taps, int32_t width, uint16_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t* from = row + taps.first[size_t(x)];
    const uint16_t* w = &taps.weights[taps.start[size_t(x)]];
    const uint32_t n = taps.start[size_t(x) + 1] - taps.start[size_t(x)];
    uint32_t r = 0, g = 0, b = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t p = from[k];
      r += w[k] * ((p >> 16) & 0xFF);
      g += w[k] * ((p >> 8) & 0xFF);
      b += w[k] * (p & 0xFF);
    }
    constexpr int kShift = kWeightBits - 8;
    out[3 * x] = uint16_t((r + (1u << (kShift - 1))) >> kShift);
    out[3 * x + 1] = uint16_t((g + (1u << (kShift - 1))) >> kShift);
    out[3 * x + 2] = uint16_t((b + (1u << (kShift - 1))) >> kShift);
  }
}

}  // namespace

Image ShrinkImage(const Image& source, int32_t width, int32_t height, const std::function<bool()>* keep_going) {
  if (width < 1 || height < 1 || width > source.width || height > source.height ||
      source.pixels.size() != size_t(source.width) * size_t(source.height)) {
    throw std::invalid_argument("shrink to a size that is not smaller");
  }
  if (width == source.width && height == source.height) return source;
  const Taps across = AreaTaps(source.width, width);
  const Taps down = AreaTaps(source.height, height);

  Image out;
  out.width = width;
  out.height = height;
  out.pixels.resize(size_t(width) * size_t(height));
  const size_t channels = size_t(width) * 3;
  std::vector<uint16_t> row(channels);
  std::vector<uint32_t> sum(channels);
  int32_t row_of = -1;  // the source row that row holds
  for (int32_t y = 0; y < height; ++y) {
    if (keep_going && *keep_going && y % kRowsPerCheck == 0 && !(*keep_going)()) throw EDecodeCancelled();
    std::fill(sum.begin(), sum.end(), 0u);
    const uint16_t* w = &down.weights[down.start[size_t(y)]];
    const uint32_t n = down.start[size_t(y) + 1] - down.start[size_t(y)];
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t j = down.first[size_t(y)] + int32_t(k);
      // A source row on the edge of two output rows is shrunk across once.
      if (j != row_of) {
        ShrinkRow(&source.pixels[size_t(j) * size_t(source.width)], across, width, row.data());
        row_of = j;
      }
      const uint32_t weight = w[k];
      if (weight == 0) continue;
      for (size_t c = 0; c < channels; ++c) sum[c] += weight * row[c];
    }
    uint32_t* target = &out.pixels[size_t(y) * size_t(width)];
    constexpr int kShift = kWeightBits + 8;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t r = (sum[3 * size_t(x)] + (1u << (kShift - 1))) >> kShift;
      const uint32_t g = (sum[3 * size_t(x) + 1] + (1u << (kShift - 1))) >> kShift;
      const uint32_t b = (sum[3 * size_t(x) + 2] + (1u << (kShift - 1))) >> kShift;
      target[x] = (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

}  // namespace diascope
