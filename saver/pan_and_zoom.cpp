/*
 * Plans and draws a slow move between two views of one slide. ChoosePanZoom() picks both views in
 * the coordinates of the enlarged size from PanZoomPreparedSize(), so the slide has to be prepared
 * at that size for a path to fit it. PanZoomView() then finds the view for a moment, which the
 * sustain's frame stretches over the screen.
 */
#include "saver/pan_and_zoom.h"

#include <algorithm>
#include <random>

#include "saver/smooth_effects.h"

namespace diascope {

Size PanZoomPreparedSize(Size drawn) {
  // 115 percent rounded up in whole numbers: 1001 gives 1152. The 64-bit product cannot overflow.
  auto grown = [](int32_t side) { return int32_t((int64_t{std::max(side, 0)} * 115 + 99) / 100); };
  return Size{std::min(grown(drawn.width), kMaxPictureSide), std::min(grown(drawn.height), kMaxPictureSide)};
}

PanZoomPath ChoosePanZoom(Size drawn, uint32_t seed) {
  const Size prepared = PanZoomPreparedSize(drawn);
  const double pw = prepared.width;
  const double ph = prepared.height;
  // The view's share of the prepared sides: at the furthest zoom it is the
  // drawn size, one pixel to one; near the whole it leaves a little to pan.
  const double closest = std::max(drawn.width / std::max(pw, 1.0), drawn.height / std::max(ph, 1.0));
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // One share for both sides keeps the shape; the position is random within what is left over, and
  // min stops rounding from passing the edge.
  auto view = [&](double share) {
    const double w = pw * share;
    const double h = ph * share;
    const double left = (pw - w) * unit(engine);
    const double top = (ph - h) * unit(engine);
    return SourceRect{left, top, std::min(left + w, pw), std::min(top + h, ph)};
  };
  // For 1920 x 1080 closest is about 0.87, so this share lies between about 0.974 and 1.
  const SourceRect near_whole = view(1.0 - (1.0 - closest) * 0.2 * unit(engine));
  const SourceRect zoomed = view(closest);
  // About half the seeds zoom in, the others out.
  if (unit(engine) < 0.5) return PanZoomPath{near_whole, zoomed};
  return PanZoomPath{zoomed, near_whole};
}

SourceRect PanZoomView(const PanZoomPath& path, double t) {
  const double e = EaseInOut(t);
  // Mixing each edge separately keeps the view inside the picture whenever both ends are.
  auto mix = [e](double a, double b) { return a + (b - a) * e; };
  return SourceRect{mix(path.start.left, path.end.left), mix(path.start.top, path.end.top),
                    mix(path.start.right, path.end.right), mix(path.start.bottom, path.end.bottom)};
}

FrameDescription DescribePanZoomSustain(const Rect& screen, const PanZoomPath& path, double t, Color background) {
  FrameDescription frame;
  frame.background = background;
  frame.layers.push_back(FrameLayer{LayerPicture::kCurrent, PanZoomView(path, t), screen, screen, 255});
  return frame;
}

}  // namespace diascope
