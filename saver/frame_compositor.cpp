#include "saver/frame_compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/exception.h"

namespace diascope {
namespace {

// x / 255 rounded, for x up to 255 * 255 + 127: no division in the loop.
inline uint16_t Div255(uint16_t x) {
  x = uint16_t(x + 128);
  return uint16_t((x + (x >> 8)) >> 8);
}

// One source column or row and the weight (0..256) of the one after it.
struct Tap {
  int32_t index;
  int32_t next;
  uint32_t weight;
};

// Taps for the dest offsets from..to of a span of dest_len over source
// from src_from to src_to, sampling at pixel centres, held inside 0..limit-1.
std::vector<Tap> Taps(int32_t from, int32_t to, int32_t dest_len, double src_from, double src_to, int32_t limit) {
  std::vector<Tap> taps;
  taps.reserve(size_t(to - from));
  const double step = (src_to - src_from) / dest_len;
  for (int32_t d = from; d < to; ++d) {
    const double at = std::clamp(src_from + (d + 0.5) * step - 0.5, 0.0, double(limit - 1));
    const int32_t i = int32_t(at);
    taps.push_back(Tap{i, std::min(i + 1, limit - 1), uint32_t(std::lround((at - i) * 256))});
  }
  return taps;
}

inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
  const uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8;
  return (rb & 0xFF00FF) | (g & 0x00FF00);
}

// out = upper * (256 - w) + lower * w, per channel, w in 0..256.
void MixRows(uint32_t* __restrict out, const uint32_t* __restrict upper, const uint32_t* __restrict lower,
             int32_t count, uint32_t w) {
  auto* o = reinterpret_cast<uint8_t*>(out);
  const auto* u = reinterpret_cast<const uint8_t*>(upper);
  const auto* l = reinterpret_cast<const uint8_t*>(lower);
  const auto keep = uint16_t(256 - w);
  const auto take = uint16_t(w);
  for (size_t i = 0; i < size_t(count) * 4; ++i) o[i] = uint8_t(uint16_t(u[i] * keep + l[i] * take) >> 8);
}

bool ExactCopy(const SourceRect& s, const Rect& dest) {
  return s.left == std::floor(s.left) && s.top == std::floor(s.top) && s.right - s.left == dest.right - dest.left &&
         s.bottom - s.top == dest.bottom - dest.top;
}

void PutRow(uint32_t* dst, const uint32_t* src, int32_t count, uint8_t opacity) {
  if (opacity == 255) {
    std::memcpy(dst, src, size_t(count) * sizeof(uint32_t));
  } else {
    BlendRow(dst, src, count, opacity);
  }
}

void DrawPicture(const FrameLayer& layer, const Image& src, const Rect& area, Image& frame) {
  const int32_t row_len = area.right - area.left;
  uint32_t* const out = frame.pixels.data();
  if (ExactCopy(layer.source, layer.dest)) {
    const int32_t dx = int32_t(layer.source.left) - layer.dest.left;
    const int32_t dy = int32_t(layer.source.top) - layer.dest.top;
    // Only the part that lies over real pixels.
    const Rect inside = Intersect(area, Rect{-dx, -dy, src.width - dx, src.height - dy});
    for (int32_t y = inside.top; y < inside.bottom; ++y) {
      PutRow(out + size_t(y) * size_t(frame.width) + size_t(inside.left),
             src.pixels.data() + size_t(y + dy) * size_t(src.width) + size_t(inside.left + dx),
             inside.right - inside.left, layer.opacity);
    }
    return;
  }
  const Rect& d = layer.dest;
  const std::vector<Tap> columns = Taps(area.left - d.left, area.right - d.left, d.right - d.left, layer.source.left,
                                        layer.source.right, src.width);
  const std::vector<Tap> rows =
      Taps(area.top - d.top, area.bottom - d.top, d.bottom - d.top, layer.source.top, layer.source.bottom, src.height);
  // Rows are mixed first over the source columns the taps reach, a plain
  // vectorisable loop, which leaves one mix per destination pixel.
  int32_t first = columns.front().index;
  int32_t last = first;
  for (const Tap& c : columns) {
    first = std::min(first, c.index);
    last = std::max(last, c.next);
  }
  const int32_t span = last - first + 1;
  std::vector<uint32_t> mixed(static_cast<size_t>(span));
  std::vector<uint32_t> line(static_cast<size_t>(row_len));
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const Tap& r = rows[size_t(y - area.top)];
    const uint32_t* upper = src.pixels.data() + size_t(r.index) * size_t(src.width) + size_t(first);
    const uint32_t* between = upper;
    if (r.weight != 0) {
      MixRows(mixed.data(), upper, src.pixels.data() + size_t(r.next) * size_t(src.width) + size_t(first), span,
              r.weight);
      between = mixed.data();
    }
    for (int32_t x = 0; x < row_len; ++x) {
      const Tap& c = columns[size_t(x)];
      line[size_t(x)] = Mix(between[c.index - first], between[c.next - first], c.weight);
    }
    PutRow(out + size_t(y) * size_t(frame.width) + size_t(area.left), line.data(), row_len, layer.opacity);
  }
}

const Image* PictureOf(const FrameLayer& layer, const Image* current, const Image* next) {
  if (layer.picture == LayerPicture::kFill) return nullptr;
  return layer.picture == LayerPicture::kCurrent ? current : next;
}

bool HasPixels(const Image& image) {
  return image.width > 0 && image.height > 0 && image.pixels.size() == size_t(image.width) * size_t(image.height);
}

// Whether the layer draws every pixel of the frame, opaquely.
bool Covers(const FrameLayer& layer, const Image* src, const Rect& bounds) {
  if (src == nullptr || !HasPixels(*src) || layer.opacity != 255) return false;
  if (Intersect(Intersect(layer.dest, layer.clip), bounds) != bounds) return false;
  const SourceRect& s = layer.source;
  // An exact copy draws only over real pixels; a scaled one samples inside them.
  return !ExactCopy(s, layer.dest) || (s.left >= 0 && s.top >= 0 && s.right <= src->width && s.bottom <= src->height);
}

void DrawFill(const FrameLayer& layer, Color color, const Rect& area, Image& frame) {
  const std::vector<uint32_t> line(size_t(area.right - area.left), color);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    PutRow(frame.pixels.data() + size_t(y) * size_t(frame.width) + size_t(area.left), line.data(),
           area.right - area.left, layer.opacity);
  }
}

}  // namespace

void BlendRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int32_t count, uint8_t opacity) {
  // Byte by byte, so the compiler can widen it to whole vector registers.
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const auto* s = reinterpret_cast<const uint8_t*>(src);
  // 16-bit lanes are enough: 255 * 255 + 128 stays below 2^16.
  const auto a = uint16_t(opacity);
  const auto b = uint16_t(255 - opacity);
  const size_t bytes = size_t(std::max(count, 0)) * 4;
  for (size_t i = 0; i < bytes; ++i) d[i] = uint8_t(Div255(uint16_t(s[i] * a + d[i] * b)));
}

void ComposeFrame(const FrameDescription& description, const Image* current, const Image* next, Image& frame) {
  if (frame.width < 0 || frame.height < 0 || frame.pixels.size() != size_t(frame.width) * size_t(frame.height)) {
    throw Exception("Frame pixels do not match its size");
  }
  const Rect bounds{0, 0, frame.width, frame.height};
  bool filled = false;
  for (const FrameLayer& layer : description.layers) {
    // A first layer that covers the frame opaquely hides the background.
    if (!filled && !Covers(layer, PictureOf(layer, current, next), bounds)) {
      std::fill(frame.pixels.begin(), frame.pixels.end(), description.background);
    }
    filled = true;
    const Rect area = Intersect(Intersect(layer.dest, layer.clip), bounds);
    if (area.IsEmpty() || layer.opacity == 0) continue;
    if (layer.picture == LayerPicture::kFill) {
      DrawFill(layer, description.background, area, frame);
      continue;
    }
    const Image* src = PictureOf(layer, current, next);
    if (src == nullptr) throw Exception("Frame layer drawn without its picture");
    if (!HasPixels(*src)) continue;
    DrawPicture(layer, *src, area, frame);
  }
  if (!filled) std::fill(frame.pixels.begin(), frame.pixels.end(), description.background);
}

}  // namespace diascope
