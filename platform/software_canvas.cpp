/*
 * Draws into a row-major image held in memory. The constructor fixes the size and the starting
 * colour; each drawing call then reduces its target to a rectangle on the canvas and overwrites it
 * row by row, without blending.
 */
#include "platform/software_canvas.h"

#include <algorithm>
#include <string>

#include "platform/exception.h"
#include "platform/stretch_map.h"

namespace diascope {
namespace {

// A canvas stands for a screen or window, whatever the size of the pictures drawn
// on it; an 8K screen is 2^25 pixels.
constexpr int64_t kMaxCanvasPixels = int64_t{1} << 26;

}  // namespace

SoftwareCanvas::SoftwareCanvas(int32_t width, int32_t height, Color background) {
  // The sides are tested before the product, which is taken in 64 bits so that it cannot overflow.
  // A zero side is allowed and gives a canvas without pixels.
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      int64_t{width} * height > kMaxCanvasPixels) {
    throw Exception("Invalid canvas size " + std::to_string(width) + " x " + std::to_string(height));
  }
  image_.width = width;
  image_.height = height;
  image_.pixels.assign(size_t(width) * size_t(height), background);
}

void SoftwareCanvas::FillRect(const Rect& rect, Color color) {
  const Rect area = Intersect(rect, Bounds());
  if (area.IsEmpty()) return;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* row = &image_.pixels[size_t(y) * size_t(image_.width)];
    std::fill(row + area.left, row + area.right, color);
  }
}

void SoftwareCanvas::StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) {
  if (!picture.IsDecoded()) throw Exception("Picture drawn before it was decoded");
  const Image& src = picture.Pixels();
  // The row pointers below rely on this size match; a picture that breaks it draws nothing.
  if (src.width <= 0 || src.height <= 0 ||
      src.pixels.size() != size_t(src.width) * size_t(src.height)) {
    return;
  }
  if (dest.IsEmpty()) return;
  const Rect area = Intersect(Intersect(dest, clip), Bounds());
  if (area.IsEmpty()) return;

  // The scale comes from the whole of dest, not the clipped area, so a partial repaint picks the
  // same source pixels as a full one.
  const int64_t dest_w = int64_t{dest.right} - dest.left;
  const int64_t dest_h = int64_t{dest.bottom} - dest.top;
  // One column table serves every row. Four source pixels over two give columns 1*4/4 = 1 and
  // 3*4/4 = 3.
  std::vector<int32_t> columns(size_t(area.right - area.left));
  for (int32_t x = area.left; x < area.right; ++x) {
    columns[size_t(x - area.left)] = StretchSourceIndex(int64_t{x} - dest.left, dest_w, src.width);
  }
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const int32_t sy = StretchSourceIndex(int64_t{y} - dest.top, dest_h, src.height);
    const uint32_t* src_row = &src.pixels[size_t(sy) * size_t(src.width)];
    uint32_t* row = &image_.pixels[size_t(y) * size_t(image_.width)];
    for (int32_t x = area.left; x < area.right; ++x) row[x] = src_row[columns[size_t(x - area.left)]];
  }
}

void SoftwareCanvas::PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) {
  const Rect area = FramePutArea(frame, x, y, clip, ClientSize());
  for (int32_t row = area.top; row < area.bottom; ++row) {
    // Frame pixel (0, 0) belongs at (x, y): with x = -10 and area.left = 0, each row starts at
    // frame column 10.
    const uint32_t* from = &frame.pixels[size_t(row - y) * size_t(frame.width) + size_t(area.left - x)];
    std::copy(from, from + (area.right - area.left), &image_.pixels[size_t(row) * size_t(image_.width) + size_t(area.left)]);
  }
}

void SoftwareCanvas::SelectPalette(const std::vector<PaletteEntry>& palette) {
  palette_ = palette;
  ++select_palette_count_;
}

}  // namespace diascope
