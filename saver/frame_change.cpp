#include "saver/frame_change.h"

#include <algorithm>
#include <initializer_list>

namespace diascope {
namespace {

// A rectangle around the pixels in one of a and b but not in both. When they
// share three edges that is the strip between their fourth ones, as when a
// wipe's edge moves.
Rect EitherNotBoth(const Rect& a, const Rect& b) {
  if (a == b || (a.IsEmpty() && b.IsEmpty())) return Rect{};
  if (a.IsEmpty() || b.IsEmpty()) return Enclosing(a, b);
  const bool rows = a.top == b.top && a.bottom == b.bottom;
  const bool columns = a.left == b.left && a.right == b.right;
  if (rows && a.left == b.left) return Rect{std::min(a.right, b.right), a.top, std::max(a.right, b.right), a.bottom};
  if (rows && a.right == b.right) return Rect{std::min(a.left, b.left), a.top, std::max(a.left, b.left), a.bottom};
  if (columns && a.top == b.top) return Rect{a.left, std::min(a.bottom, b.bottom), a.right, std::max(a.bottom, b.bottom)};
  if (columns && a.bottom == b.bottom) return Rect{a.left, std::min(a.top, b.top), a.right, std::max(a.top, b.top)};
  return Enclosing(a, b);
}

bool SameSource(const SourceRect& a, const SourceRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the layer draws from pixels that the frame before did not have.
bool NewPicture(const FrameLayer& layer, bool same_current, bool same_next) {
  return (layer.picture == LayerPicture::kCurrent && !same_current) ||
         (layer.picture == LayerPicture::kNext && !same_next);
}

}  // namespace

Rect ChangedArea(const FrameDescription& before, const FrameDescription& after, bool same_current, bool same_next,
                 Size size) {
  const Rect frame{0, 0, size.width, size.height};
  if (before.background != after.background) return frame;
  const auto area = [&frame](const FrameLayer& l) { return Intersect(Intersect(l.dest, l.clip), frame); };
  // A pixel shows the layers that reach it, in their order, over the
  // background: where every layer of one place in the lists is the same or
  // reaches it in neither frame, it is the same.
  Rect changed;
  const size_t layers = std::max(before.layers.size(), after.layers.size());
  for (size_t k = 0; k < layers; ++k) {
    const FrameLayer* a = k < before.layers.size() ? &before.layers[k] : nullptr;
    const FrameLayer* b = k < after.layers.size() ? &after.layers[k] : nullptr;
    if (!a || !b) {
      changed = Enclosing(changed, area(a ? *a : *b));
    } else if (a->picture != b->picture || a->opacity != b->opacity || a->dest != b->dest ||
               !SameSource(a->source, b->source) || NewPicture(*b, same_current, same_next)) {
      changed = Enclosing(changed, Enclosing(area(*a), area(*b)));
    } else {
      changed = Enclosing(changed, EitherNotBoth(area(*a), area(*b)));
    }
  }
  const size_t overlays = std::max(before.overlays.size(), after.overlays.size());
  for (size_t k = 0; k < overlays; ++k) {
    const FrameOverlay* a = k < before.overlays.size() ? &before.overlays[k] : nullptr;
    const FrameOverlay* b = k < after.overlays.size() ? &after.overlays[k] : nullptr;
    if (a && b && a->plate == b->plate && a->text == b->text && a->mask == b->mask) continue;
    for (const FrameOverlay* o : {a, b}) {
      if (o) changed = Enclosing(changed, Intersect(Enclosing(o->plate, o->text), frame));
    }
  }
  return Intersect(changed, frame);
}

}  // namespace diascope
