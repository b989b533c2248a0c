#pragma once
// Draws a frame description into a frame in memory, whole, before it is shown.
#include <cstdint>
#include <memory>

#include "platform/picture.h"
#include "saver/frame_description.h"

namespace diascope {

class BandWorker;

// Fills frame with the background and draws the layers over it, each cut to
// its clip and to the frame. A layer's source is stretched over its
// destination bilinearly, or copied exactly when it is whole pixels of the
// destination's size. current and next are the prepared pixels; a layer whose
// picture is null throws Exception, one over empty pixels draws nothing.
void ComposeFrame(const FrameDescription& description, const Image* current, const Image* next, Image& frame);

// dst = src * a + dst * (255 - a), per 8-bit channel, rounded: the frame
// pipeline's one blend.
void BlendRow(uint32_t* dst, const uint32_t* src, int32_t count, uint8_t opacity);

// Composes frame after frame as ComposeFrame does, pixel for pixel, keeping
// its working rows between frames; a frame of at least split_from pixels is
// drawn in two bands at once, the lower one on a thread kept for the
// compositor's life (one band alone where no thread can be had).
class FrameCompositor {
 public:
  static constexpr int64_t kSplitFromPixels = 512 * 512;
  explicit FrameCompositor(int64_t split_from = kSplitFromPixels);
  ~FrameCompositor();
  FrameCompositor(const FrameCompositor&) = delete;
  FrameCompositor& operator=(const FrameCompositor&) = delete;

  // Throws as ComposeFrame does.
  void Compose(const FrameDescription& description, const Image* current, const Image* next, Image& frame);

 private:
  class Band;
  const int64_t split_from_;
  std::unique_ptr<Band> upper_;
  std::unique_ptr<Band> lower_;
  std::unique_ptr<BandWorker> worker_;
  bool no_worker_ = false;  // one could not be started
};

}  // namespace diascope
