#include "saver/smooth_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>

#include "saver/transition_effects.h"
#include "settings/show_options.h"

namespace diascope {
namespace {

int32_t Lerp(int32_t from, int32_t to, double t) { return int32_t(std::lround(from + (double(to) - from) * t)); }

uint8_t Opacity(double t) { return uint8_t(std::lround(std::clamp(t, 0.0, 1.0) * 255)); }

FrameLayer Whole(LayerPicture picture, const SlideView& view, const Rect& clip, uint8_t opacity = 255) {
  return FrameLayer{picture, view.source, view.screen, clip, opacity};
}

FrameLayer Fill(const Rect& clip, uint8_t opacity) { return FrameLayer{LayerPicture::kFill, {}, clip, clip, opacity}; }

// The classic tiles' grid, in the order they come: row by row, every other
// row backwards, or shuffled from the seed.
std::vector<Rect> TileOrder(const Rect& s, int32_t g, bool zigzag, uint32_t seed) {
  std::vector<Rect> tiles;
  for (int32_t r = 1; r <= g; ++r) {
    for (int32_t step = 1; step <= g; ++step) tiles.push_back(Tile(s, g, r, zigzag && r % 2 == 0 ? g + 1 - step : step));
  }
  if (!zigzag) {
    std::mt19937 engine(seed);
    std::shuffle(tiles.begin(), tiles.end(), engine);
  }
  return tiles;
}

// Each tile fades in (or to the background) over its own slot of the time.
void Tiles(FrameDescription& frame, const TransitionScene& scene, bool zigzag, double t) {
  const SlideView& view = scene.in ? scene.next : scene.current;
  const std::vector<Rect> tiles = TileOrder(view.screen, TileGrid(std::max(scene.duration_ms, 0)), zigzag, scene.seed);
  const double n = double(tiles.size());
  if (!scene.in) frame.layers.push_back(Whole(LayerPicture::kCurrent, view, view.screen));
  for (size_t k = 0; k < tiles.size(); ++k) {
    const uint8_t opacity = Opacity(t * n - double(k));
    if (opacity == 0) break;
    frame.layers.push_back(scene.in ? Whole(LayerPicture::kNext, view, tiles[k], opacity) : Fill(tiles[k], opacity));
  }
}

// The wipe's edge moves at an even pace, as the classic strips do.
void Wipe(FrameDescription& frame, const TransitionScene& scene, bool across, double t) {
  const SlideView& view = scene.in ? scene.next : scene.current;
  const Rect& s = view.screen;
  Rect done = s;
  Rect left = s;
  if (across) {
    done.right = left.left = Lerp(s.left, s.right, t);
  } else {
    done.bottom = left.top = Lerp(s.top, s.bottom, t);
  }
  if (scene.in) {
    frame.layers.push_back(Whole(LayerPicture::kNext, view, done));
  } else {
    frame.layers.push_back(Whole(LayerPicture::kCurrent, view, left));
  }
}

// The picture's far edge travels from the window's edge to the slide's.
void Slide(FrameDescription& frame, const TransitionScene& scene, bool across, double t) {
  if (!scene.in) return;  // the classic slide goes out at once
  const Rect& s = scene.next.screen;
  Rect place = s;
  if (across) {
    place.right = Lerp(0, s.right, EaseInOut(t));
    place.left = place.right - (s.right - s.left);
  } else {
    place.bottom = Lerp(0, s.bottom, EaseInOut(t));
    place.top = place.bottom - (s.bottom - s.top);
  }
  frame.layers.push_back(FrameLayer{LayerPicture::kNext, scene.next.source, place, place, 255});
}

// The whole picture drawn into a rectangle that grows from the slide's centre,
// or shrinks into it.
void Zoom(FrameDescription& frame, const TransitionScene& scene, double t) {
  const SlideView& view = scene.in ? scene.next : scene.current;
  const Rect& s = view.screen;
  const double gone = scene.in ? 1 - EaseInOut(t) : EaseInOut(t);
  const int32_t dx = int32_t(std::lround((s.right - s.left) * gone / 2));
  const int32_t dy = int32_t(std::lround((s.bottom - s.top) * gone / 2));
  const Rect place{s.left + dx, s.top + dy, s.right - dx, s.bottom - dy};
  if (place.IsEmpty()) return;
  frame.layers.push_back(
      FrameLayer{scene.in ? LayerPicture::kNext : LayerPicture::kCurrent, view.source, place, place, 255});
}

// The parts of a not covered by b.
std::array<Rect, 4> Outside(const Rect& a, const Rect& b) {
  const Rect in = Intersect(a, b);
  if (in.IsEmpty()) return {a, Rect{}, Rect{}, Rect{}};
  return {Rect{a.left, a.top, a.right, in.top}, Rect{a.left, in.bottom, a.right, a.bottom},
          Rect{a.left, in.top, in.left, in.bottom}, Rect{in.right, in.top, a.right, in.bottom}};
}

// One blend from the current slide to the next: where only the current one
// is, it fades to the background; where only the next one is, it fades in
// from it.
void CrossFade(FrameDescription& frame, const TransitionScene& scene, double t) {
  const uint8_t opacity = Opacity(t);
  frame.layers.push_back(Whole(LayerPicture::kCurrent, scene.current, scene.current.screen));
  for (const Rect& piece : Outside(scene.current.screen, scene.next.screen)) {
    if (!piece.IsEmpty()) frame.layers.push_back(Fill(piece, opacity));
  }
  frame.layers.push_back(Whole(LayerPicture::kNext, scene.next, scene.next.screen, opacity));
}

}  // namespace

double EaseInOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

FrameDescription DescribeTransition(const TransitionScene& scene, double t) {
  t = std::clamp(t, 0.0, 1.0);
  FrameDescription frame;
  frame.background = scene.background;
  switch (scene.effect) {
    case kEffectWipeLeftRight:
    case kEffectWipeTopBottom:
      Wipe(frame, scene, scene.effect == kEffectWipeLeftRight, t);
      break;
    case kEffectZigZagTiles:
    case kEffectRandomTiles:
      Tiles(frame, scene, scene.effect == kEffectZigZagTiles, t);
      break;
    case kEffectSlideLeftRight:
    case kEffectSlideTopBottom:
      Slide(frame, scene, scene.effect == kEffectSlideLeftRight, t);
      break;
    case kEffectZoom:
      Zoom(frame, scene, t);
      break;
    case kEffectCrossFade:
    case kEffectPanAndZoom:
      CrossFade(frame, scene, t);
      break;
    default:  // Cut
      if (scene.in) frame.layers.push_back(Whole(LayerPicture::kNext, scene.next, scene.next.screen));
      break;
  }
  return frame;
}

}  // namespace diascope
