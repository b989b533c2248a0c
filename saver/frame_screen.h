#pragma once
// Where a smooth show's frames go: each composed whole in memory, put on the
// canvas in one copy, and kept, so that a repaint shows it again at once.
// Only the part a frame changed is put; a repaint puts all of it.
// The show's thread composes and presents; the window's thread repaints.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/canvas.h"
#include "platform/picture.h"
#include "saver/frame_compositor.h"
#include "saver/frame_description.h"
#include "saver/frame_sink.h"

namespace diascope {

class FrameScreen : public FrameSink {
 public:
  // canvas must outlive the screen. With put_elsewhere, Present only asks
  // for the frame to be put (by the window's own thread, through
  // PutHandedOver) instead of putting it on the calling thread, and asks
  // again only once that put was made.
  explicit FrameScreen(Canvas& canvas, std::function<void()> put_elsewhere = nullptr)
      : canvas_(canvas), put_elsewhere_(std::move(put_elsewhere)) {}
  FrameScreen(const FrameScreen&) = delete;
  FrameScreen& operator=(const FrameScreen&) = delete;

  // Composes a frame of the canvas's present size; it is not shown yet. A
  // frame handed over and not yet put is waited for first (a little while at
  // most), so that the one frame held is never overwritten before it is seen.
  // Throws what ComposeFrame throws.
  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override;
  // Shows the frame last composed. Throws what the canvas throws.
  void Present() override;
  // Shows the kept frame again, whole; nothing before the first. False when
  // the canvas refused it (the window is going).
  bool Repaint() override;
  // Puts what changed since the last put. False as Repaint.
  bool PutHandedOver() override;

 private:
  // Puts area of a frame shown, for the one waiting to compose the next.
  bool TakePutLocked(const Rect& area);
  // Throws what the canvas throws.
  void PutLocked(Rect area);

  Canvas& canvas_;
  const std::function<void()> put_elsewhere_;
  std::mutex mutex_;
  FrameCompositor compositor_;
  Image frame_;
  bool shown_ = false;
  bool put_pending_ = false;  // handed over, not put yet
  std::condition_variable put_done_;
  // What the kept frame was composed from, to tell the next one's change by;
  // the pictures only by their owners, never kept alive for it.
  FrameDescription composed_;
  std::weak_ptr<const Image> composed_current_;
  std::weak_ptr<const Image> composed_next_;
  bool composed_known_ = false;
  Rect unput_;  // the part of the kept frame that may differ from the screen's
};

}  // namespace diascope
