#pragma once
// Draws a frame description into a frame in memory, whole, before it is shown.
#include "platform/picture.h"
#include "saver/frame_description.h"

namespace diascope {

// Fills frame with the background and draws the layers over it, each cut to
// its clip and to the frame. A layer's source is stretched over its
// destination bilinearly, or copied exactly when it is whole pixels of the
// destination's size. current and next are the prepared pixels; a layer whose
// picture is null throws Exception, one over empty pixels draws nothing.
void ComposeFrame(const FrameDescription& description, const Image* current, const Image* next, Image& frame);

// dst = src * a + dst * (255 - a), per 8-bit channel, rounded: the frame
// pipeline's one blend.
void BlendRow(uint32_t* dst, const uint32_t* src, int32_t count, uint8_t opacity);

}  // namespace diascope
