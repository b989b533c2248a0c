#pragma once
// Where one frame of smooth motion can differ from the frame before it, told
// from their descriptions alone, so that only that part is put on the screen:
// a wipe's edge, the tiles that fade, the band a sliding picture covers.
#include "platform/geometry.h"
#include "saver/frame_description.h"

namespace diascope {

// A rectangle of a frame of `size` outside which `after` draws the same
// pixels as `before`: the whole frame when the background colour changed,
// empty when nothing did. same_current and same_next tell whether the layers'
// pictures are the very ones `before` was drawn from.
Rect ChangedArea(const FrameDescription& before, const FrameDescription& after, bool same_current, bool same_next,
                 Size size);

}  // namespace diascope
