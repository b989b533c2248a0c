/*
 * Averages a picture down in integer arithmetic, first across and then down. The constructor works
 * out each axis's weights; AddRow then shrinks a source row into row_ and adds it to the sums of
 * the output rows it touches, and FinishRow writes an output row once its last source row is in.
 * Rows must come in order, and Take refuses until all have come. ShrinkImage drives these steps
 * for a picture already in memory.
 */
#include "platform/area_shrink.h"

#include <algorithm>
#include <stdexcept>

#include "platform/exception.h"

namespace diascope {

namespace {

constexpr int kWeightBits = 14;  // a tap's weights sum to 1 << kWeightBits
constexpr int kAcrossShift = kWeightBits - 8;  // a row shrunk across keeps 8 bits of fraction
// Removes the weight bits and the fraction together. The sums fit 32 bits: a full channel is 255 *
// 256 = 65280 in row_, and times 16384 that is 1069547520.
constexpr int kDownShift = kWeightBits + 8;
constexpr int kRowsPerCheck = 16;

}  // namespace

AreaShrinker::Taps AreaShrinker::AreaTaps(int32_t source, int32_t output) {
  Taps taps;
  taps.first.resize(size_t(output));
  taps.start.resize(size_t(output) + 1);
  // In units of 1/output of a source pixel, output i covers [i * source, (i + 1) * source).
  const int64_t unit = output;
  for (int32_t i = 0; i < output; ++i) {
    const int64_t lo = int64_t{i} * source, hi = lo + source;
    // hi is exclusive, hence hi - 1: shrinking 4 to 2, output 0 ends at 4 and takes pixels 0 and
    // 1, not 2.
    const int64_t j0 = lo / unit, j1 = (hi - 1) / unit;
    taps.first[size_t(i)] = int32_t(j0);
    taps.start[size_t(i)] = uint32_t(taps.weights.size());
    // Rounded at each edge rather than each share, so the shares sum exactly.
    const auto edge = [&](int64_t at) { return ((at - lo) * (int64_t{1} << kWeightBits) + source / 2) / source; };
    // Shrinking 5 to 2, output 0 takes pixels 0 to 2 with weights 6554, 6553 and 3277, and output
    // 1 takes pixels 2 to 4 with 3277, 6553 and 6554. Pixel 2 is shared, and each set sums to
    // 16384.
    for (int64_t j = j0; j <= j1; ++j) {
      const int64_t from = std::max(j * unit, lo), to = std::min((j + 1) * unit, hi);
      taps.weights.push_back(uint16_t(edge(to) - edge(from)));
    }
  }
  // The extra entry lets the last output's weight count be found as start[i + 1] - start[i] too.
  taps.start[size_t(output)] = uint32_t(taps.weights.size());
  return taps;
}

AreaShrinker::AreaShrinker(int32_t source_width, int32_t source_height, int32_t width, int32_t height)
    : source_height_(source_height) {
  // AddRow relies on this: an output at least one source row tall means a source row touches no
  // more than two outputs and completes no more than one.
  if (width < 1 || height < 1 || width > source_width || height > source_height) {
    throw std::invalid_argument("shrink to a size that is not smaller");
  }
  across_ = AreaTaps(source_width, width);
  down_ = AreaTaps(source_height, height);
  out_.width = width;
  out_.height = height;
  out_.pixels.resize(size_t(width) * size_t(height));
  row_.resize(size_t(width) * 3);
  sum_.assign(row_.size(), 0);
  next_sum_.assign(row_.size(), 0);
}

void AreaShrinker::AddRow(const uint32_t* row) {
  // After the last row y_ equals out_.height, an index down_ has no entry for, so a further row
  // must stop here.
  if (source_row_ >= source_height_) throw std::logic_error("more rows than the source has");
  for (int32_t x = 0; x < out_.width; ++x) {
    const uint32_t* from = row + across_.first[size_t(x)];
    const uint16_t* w = &across_.weights[across_.start[size_t(x)]];
    const uint32_t n = across_.start[size_t(x) + 1] - across_.start[size_t(x)];
    uint32_t r = 0, g = 0, b = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t p = from[k];
      r += w[k] * ((p >> 16) & 0xFF);
      g += w[k] * ((p >> 8) & 0xFF);
      b += w[k] * (p & 0xFF);
    }
    constexpr uint32_t kHalf = 1u << (kAcrossShift - 1);
    row_[3 * size_t(x)] = uint16_t((r + kHalf) >> kAcrossShift);
    row_[3 * size_t(x) + 1] = uint16_t((g + kHalf) >> kAcrossShift);
    row_[3 * size_t(x) + 2] = uint16_t((b + kHalf) >> kAcrossShift);
  }
  // A source row lies in at most two output rows: y_ and the one after.
  AddTo(sum_, y_);
  // When 5 rows shrink to 2, source row 2 counts towards both output rows.
  if (y_ + 1 < out_.height) AddTo(next_sum_, y_ + 1);
  const int32_t last_of_y = down_.first[size_t(y_)] + int32_t(down_.start[size_t(y_) + 1] - down_.start[size_t(y_)]) - 1;
  if (source_row_ == last_of_y) {
    FinishRow(y_);
    // The partial sums of the next row become the current ones; the old buffer must then be
    // cleared, as it starts collecting the row after.
    sum_.swap(next_sum_);
    std::fill(next_sum_.begin(), next_sum_.end(), 0u);
    ++y_;
  }
  ++source_row_;
}

void AreaShrinker::AddTo(std::vector<uint32_t>& sum, int32_t y) {
  const int32_t k = source_row_ - down_.first[size_t(y)];
  // k is negative while output row y has not begun, which is common for y_ + 1.
  if (k < 0 || uint32_t(k) >= down_.start[size_t(y) + 1] - down_.start[size_t(y)]) return;
  const uint32_t weight = down_.weights[down_.start[size_t(y)] + uint32_t(k)];
  if (weight == 0) return;
  for (size_t c = 0; c < sum.size(); ++c) sum[c] += weight * row_[c];
}

void AreaShrinker::FinishRow(int32_t y) {
  uint32_t* target = &out_.pixels[size_t(y) * size_t(out_.width)];
  constexpr uint32_t kHalf = 1u << (kDownShift - 1);
  for (int32_t x = 0; x < out_.width; ++x) {
    const uint32_t r = (sum_[3 * size_t(x)] + kHalf) >> kDownShift;
    const uint32_t g = (sum_[3 * size_t(x) + 1] + kHalf) >> kDownShift;
    const uint32_t b = (sum_[3 * size_t(x) + 2] + kHalf) >> kDownShift;
    target[x] = (r << 16) | (g << 8) | b;
  }
}

Image AreaShrinker::Take() {
  if (source_row_ != source_height_) throw std::logic_error("shrunk picture taken before its last row");
  return std::move(out_);
}

Image ShrinkImage(const Image& source, int32_t width, int32_t height, const std::function<bool()>* keep_going) {
  if (source.pixels.size() != size_t(source.width) * size_t(source.height)) {
    throw std::invalid_argument("pixels do not match the picture's size");
  }
  // Built before the same-size return so that its size checks hold there too: a 0 x 0 request
  // throws.
  AreaShrinker shrinker(source.width, source.height, width, height);
  if (width == source.width && height == source.height) return source;
  for (int32_t y = 0; y < source.height; ++y) {
    // Also asked before row 0, so a cancellation already pending costs no row. A null pointer and
    // an empty function both mean no asking.
    if (keep_going && *keep_going && y % kRowsPerCheck == 0 && !(*keep_going)()) throw EDecodeCancelled();
    shrinker.AddRow(&source.pixels[size_t(y) * size_t(source.width)]);
  }
  return shrinker.Take();
}

}  // namespace diascope
