#pragma once
// Where a smooth show's frames go: composed in memory and put on a canvas, or
// drawn by the graphics card and presented through its swap chain.
#include <memory>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "saver/frame_description.h"

namespace diascope {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Draws a frame of the sink's present size; it is not shown yet. The
  // pictures are shared so that a sink may keep what it made of them and know
  // them again by their owner, never by an address that a later one can reuse.
  virtual void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
                       const std::shared_ptr<const Image>& next) = 0;
  // Shows the frame last drawn.
  virtual void Present() = 0;
  // Draws and shows a frame of one colour.
  void Clear(Color color) {
    FrameDescription plain;
    plain.background = color;
    Compose(plain, nullptr, nullptr);
    Present();
  }
  // Shows the last frame again, for a window that must be repainted; nothing
  // before the first. False when it could not (the window is going).
  virtual bool Repaint() = 0;
  // Puts the frame that a Present handed over to another thread to put, as
  // far as the screen does not show it yet. False as Repaint.
  virtual bool PutHandedOver() { return Repaint(); }
};

}  // namespace diascope
