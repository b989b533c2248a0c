#pragma once
// A canvas over pixels in memory: the reference for effect tests and the surface
// for previews drawn off screen.
#include <cstdint>
#include <vector>

#include "platform/canvas.h"

namespace diascope {

class SoftwareCanvas : public Canvas {
 public:
  // Throws Exception for a negative size or one beyond the picture caps.
  SoftwareCanvas(int32_t width, int32_t height, Color background = 0);

  Size ClientSize() const override { return {image_.width, image_.height}; }
  void FillRect(const Rect& rect, Color color) override;
  // Throws Exception when the picture has no decoded pixels.
  void StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) override;
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override;
  void SelectPalette(const std::vector<PaletteEntry>& palette) override;

  Color At(int32_t x, int32_t y) const { return image_.At(x, y); }
  const Image& Pixels() const { return image_; }
  const std::vector<PaletteEntry>& SelectedPalette() const { return palette_; }
  int SelectPaletteCount() const { return select_palette_count_; }

 private:
  Rect Bounds() const { return Rect{0, 0, image_.width, image_.height}; }

  Image image_;
  std::vector<PaletteEntry> palette_;
  int select_palette_count_ = 0;
};

}  // namespace diascope
