#pragma once
// Where a smooth show's frames go: each composed whole in memory, put on the
// canvas in one copy, and kept, so that a repaint shows it again at once.
// The show's thread composes and presents; the window's thread repaints.
#include <condition_variable>
#include <functional>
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
  // for the frame to be put (by the window's own thread, through Repaint)
  // instead of putting it on the calling thread, and asks again only once
  // that put was made.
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
  // Shows the kept frame again; nothing before the first. False when the
  // canvas refused it (the window is going).
  bool Repaint() override;

 private:
  void PutLocked();

  Canvas& canvas_;
  const std::function<void()> put_elsewhere_;
  std::mutex mutex_;
  FrameCompositor compositor_;
  Image frame_;
  bool shown_ = false;
  bool put_pending_ = false;  // handed over, not put yet
  std::condition_variable put_done_;
};

}  // namespace diascope
