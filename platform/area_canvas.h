#pragma once
// One part of another canvas, taken as a whole canvas: the primary monitor's
// place inside a saver window that covers every monitor. Coordinates are the
// part's own; nothing is drawn outside it.
#include <optional>
#include <vector>

#include "platform/canvas.h"

namespace diascope {

class AreaCanvas : public Canvas {
 public:
  // Until an area is set, the part is the whole base canvas.
  explicit AreaCanvas(Canvas& base) : base_(base) {}

  void SetArea(const Rect& area) { area_ = area; }

  Size ClientSize() const override;
  void FillRect(const Rect& rect, Color color) override;
  void StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) override;
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override;
  void SelectPalette(const std::vector<PaletteEntry>& palette) override { base_.SelectPalette(palette); }

 private:
  Canvas& base_;
  std::optional<Rect> area_;
};

}  // namespace diascope
