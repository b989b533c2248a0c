/*
 * Passes drawing on to the base canvas, moved by the area's top-left corner and clipped to the
 * area. Until an area is set, calls go through unchanged.
 */
#include "platform/area_canvas.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace diascope {

namespace {

int32_t Saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Slide rectangles may lie far outside any window; moving them must not overflow.
Rect Shift(const Rect& r, int32_t dx, int32_t dy) {
  return Rect{Saturate(int64_t{r.left} + dx), Saturate(int64_t{r.top} + dy), Saturate(int64_t{r.right} + dx),
              Saturate(int64_t{r.bottom} + dy)};
}

}  // namespace

Size AreaCanvas::ClientSize() const {
  if (!area_) return base_.ClientSize();
  return Size{area_->right - area_->left, area_->bottom - area_->top};
}

void AreaCanvas::FillRect(const Rect& rect, Color color) {
  if (!area_) return base_.FillRect(rect, color);
  // With an area from x = 1920 to 3840, a rectangle from 1900 to 2000 moves to 3820..3920 and is
  // cut at 3840.
  const Rect inside = Intersect(Shift(rect, area_->left, area_->top), *area_);
  if (!inside.IsEmpty()) base_.FillRect(inside, color);
}

void AreaCanvas::StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) {
  if (!area_) return base_.StretchDraw(picture, dest, clip);
  const Rect inside = Intersect(Shift(clip, area_->left, area_->top), *area_);
  // `dest` is moved but not cut: cutting it would change the picture's scale, so the clip alone
  // keeps the drawing inside.
  if (!inside.IsEmpty()) base_.StretchDraw(picture, Shift(dest, area_->left, area_->top), inside);
}

void AreaCanvas::PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) {
  if (!area_) return base_.PutFrame(frame, x, y, clip);
  const Rect inside = Intersect(Shift(clip, area_->left, area_->top), *area_);
  if (inside.IsEmpty()) return;
  // The point travels as an empty rectangle to share Shift's saturation.
  const Rect at = Shift(Rect{x, y, x, y}, area_->left, area_->top);
  base_.PutFrame(frame, at.left, at.top, inside);
}

}  // namespace diascope
