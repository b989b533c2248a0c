#pragma once
// The effects of a smooth show as frame descriptions: where every layer is at a
// moment of the transition. No pixels are touched here.
#include <cstdint>

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "saver/frame_description.h"

namespace diascope {

// A slide as it stands on the screen, and the part of its prepared pixels
// shown there (the whole picture, or where its pan and zoom is).
struct SlideView {
  Rect screen;
  SourceRect source;
};

struct TransitionScene {
  int32_t effect = 1;  // 1..10; anything else plays as Cut
  // For the eight effects of a classic show: the next slide coming in, or the
  // current one going out. The cross-fades are both at once.
  bool in = true;
  // Under Pan and Zoom the current slide's view is where its movement ended
  // (PanZoomView at 1), the next one's where its own starts (at 0).
  SlideView current;
  SlideView next;
  int32_t duration_ms = 0;  // sets the tiles' grid as the classic steps do
  uint32_t seed = 0;        // the random tiles' order
  Color background = 0;
};

// The frame at fraction t (clamped to 0..1) of the transition. At 1 it is the
// picture the classic effect ends on: the slide in its rectangle on the way
// in, the background on the way out.
FrameDescription DescribeTransition(const TransitionScene& scene, double t);

// Slow at both ends, for movements the eye follows (slides, zoom, pan).
double EaseInOut(double t);

}  // namespace diascope
