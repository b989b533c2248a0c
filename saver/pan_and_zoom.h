#pragma once
// Pan and Zoom's slow movement over a slide during its sustain.
#include <cstdint>

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "saver/frame_description.h"

namespace diascope {

// The furthest zoom, as a factor over the slide's size on the screen.
constexpr double kPanZoomMostZoom = 1.15;

// The size to prepare a slide shown at `drawn` at, so that even the furthest
// zoom shows its pixels no larger than they are.
Size PanZoomPreparedSize(Size drawn);

// Where the view over the prepared pixels starts and ends: both inside them,
// both of the slide's shape, one zoomed in to the furthest, the other near the
// whole picture.
struct PanZoomPath {
  SourceRect start;
  SourceRect end;
};

// A path for a slide shown at `drawn`, chosen from seed.
PanZoomPath ChoosePanZoom(Size drawn, uint32_t seed);

// Where the view is at fraction t (clamped to 0..1) of the sustain, eased.
SourceRect PanZoomView(const PanZoomPath& path, double t);

// The sustain's frame: the current slide through its view, filling `screen`.
FrameDescription DescribePanZoomSustain(const Rect& screen, const PanZoomPath& path, double t, Color background);

}  // namespace diascope
