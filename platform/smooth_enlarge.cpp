#include "platform/smooth_enlarge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/area_shrink.h"
#include "platform/exception.h"

namespace diascope {

namespace {

constexpr int kWeightBits = 14;  // a tap's four weights sum to 1 << kWeightBits
constexpr int kOne = 1 << kWeightBits;
constexpr int kColumnBits = 6;  // fraction a column blended down keeps
constexpr int kColumnShift = kWeightBits - kColumnBits;
constexpr int kOutShift = kWeightBits + kColumnBits;
constexpr int kRowsPerCheck = 16;

using Tap = RowEnlarger::Tap;

std::vector<Tap> CubicTaps(int32_t source, int32_t output) {
  std::vector<Tap> taps(static_cast<size_t>(output));
  for (int32_t i = 0; i < output; ++i) {
    // The output pixel's centre in source pixels, held between the first and
    // last source centres so the edges repeat no darker or lighter ring.
    const double at = std::clamp((double(2 * int64_t{i} + 1) * source - output) / (2.0 * output), 0.0,
                                 double(source - 1));
    const double base = std::floor(at);
    const double t = at - base;
    // Catmull-Rom: passes through every source pixel and keeps a straight ramp straight.
    const double w[4] = {((-t + 2) * t - 1) * t / 2, ((3 * t - 5) * t * t + 2) / 2,
                         ((-3 * t + 4) * t + 1) * t / 2, (t - 1) * t * t / 2};
    Tap& tap = taps[size_t(i)];
    int32_t rest = kOne;
    for (int k = 0; k < 4; ++k) {
      tap.index[size_t(k)] = std::clamp(int32_t(base) - 1 + k, 0, source - 1);
      if (k != 1) rest -= tap.weight[size_t(k)] = int32_t(std::lround(w[k] * kOne));
    }
    tap.weight[1] = rest;  // the shares sum exactly, so a plain colour stays itself
  }
  return taps;
}

}  // namespace

RowEnlarger::RowEnlarger(int32_t source_width, int32_t source_height, int32_t width, int32_t height,
                         const std::function<bool()>* keep_going)
    : source_width_(source_width), source_height_(source_height), keep_going_(keep_going) {
  if (source_width < 1 || source_height < 1) throw std::invalid_argument("pixels do not match the picture's size");
  if (width < source_width || height < source_height) throw std::invalid_argument("enlarge to a size that is smaller");
  across_ = CubicTaps(source_width, width);
  down_ = CubicTaps(source_height, height);
  out_ = Image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
  rows_.resize(size_t(source_width) * 4);
  column_.resize(size_t(source_width) * 3);
}

void RowEnlarger::AddRow(const uint32_t* row) {
  if (source_row_ >= source_height_) throw std::logic_error("more rows than the source has");
  std::copy_n(row, source_width_, rows_.begin() + ptrdiff_t(source_row_ % 4) * source_width_);
  ++source_row_;
  // An output row is made once its last source row is in. Its first is then
  // at most three rows back: an enlargement moves by at most a source row an
  // output row.
  while (y_ < out_.height && down_[size_t(y_)].index[3] < source_row_) MakeRow(y_++);
}

Image RowEnlarger::Take() {
  if (source_row_ != source_height_) throw std::logic_error("enlarged picture taken before its last row");
  return std::move(out_);
}

void RowEnlarger::MakeRow(int32_t y) {
  if (keep_going_ && *keep_going_ && y % kRowsPerCheck == 0 && !(*keep_going_)()) throw EDecodeCancelled();
  const Tap& v = down_[size_t(y)];
  std::fill(column_.begin(), column_.end(), 1 << (kColumnShift - 1));
  // A row at a time, so the loop over the row vectorises.
  for (int k = 0; k < 4; ++k) {
    const int32_t w = v.weight[size_t(k)];
    if (w == 0) continue;
    const uint32_t* row = &rows_[size_t(v.index[size_t(k)] % 4) * size_t(source_width_)];
    int32_t* sum = column_.data();
    for (int32_t x = 0; x < source_width_; ++x) {
      const uint32_t p = row[x];
      sum[3 * x] += w * int32_t((p >> 16) & 0xFF);
      sum[3 * x + 1] += w * int32_t((p >> 8) & 0xFF);
      sum[3 * x + 2] += w * int32_t(p & 0xFF);
    }
  }
  for (int32_t& sum : column_) sum >>= kColumnShift;
  uint32_t* target = &out_.pixels[size_t(y) * size_t(out_.width)];
  for (int32_t x = 0; x < out_.width; ++x) {
    const Tap& h = across_[size_t(x)];
    int32_t r = 1 << (kOutShift - 1), g = r, b = r;
    for (int k = 0; k < 4; ++k) {
      const int32_t* from = &column_[3 * size_t(h.index[size_t(k)])];
      const int32_t w = h.weight[size_t(k)];
      r += w * from[0];
      g += w * from[1];
      b += w * from[2];
    }
    // The filter overshoots a little beside hard edges.
    const auto level = [](int32_t sum) { return uint32_t(std::clamp(sum >> kOutShift, 0, 255)); };
    target[x] = level(r) << 16 | level(g) << 8 | level(b);
  }
}

Image EnlargeImage(const Image& source, int32_t width, int32_t height, const std::function<bool()>* keep_going) {
  if (source.width < 1 || source.height < 1 ||
      source.pixels.size() != size_t(source.width) * size_t(source.height)) {
    throw std::invalid_argument("pixels do not match the picture's size");
  }
  RowEnlarger enlarger(source.width, source.height, width, height, keep_going);
  for (int32_t y = 0; y < source.height; ++y) enlarger.AddRow(&source.pixels[size_t(y) * size_t(source.width)]);
  return enlarger.Take();
}

Image ResizeImage(const Image& source, int32_t width, int32_t height, const std::function<bool()>* keep_going) {
  const int32_t shrunk_width = std::min(width, source.width), shrunk_height = std::min(height, source.height);
  if (shrunk_width == width && shrunk_height == height) return ShrinkImage(source, width, height, keep_going);
  if (shrunk_width == source.width && shrunk_height == source.height) {
    return EnlargeImage(source, width, height, keep_going);
  }
  // Larger one way, smaller the other: averaged first, so the enlarging step
  // never works on more pixels than are drawn.
  return EnlargeImage(ShrinkImage(source, shrunk_width, shrunk_height, keep_going), width, height, keep_going);
}

}  // namespace diascope
