#include "saver/frame_screen.h"

#include <exception>

#include "saver/frame_compositor.h"

namespace diascope {

void FrameScreen::Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
                          const std::shared_ptr<const Image>& next) {
  const Size size = canvas_.ClientSize();
  std::lock_guard<std::mutex> lock(mutex_);
  if (frame_.width != size.width || frame_.height != size.height) {
    frame_ = Image{};  // the old size goes before the new one is made
    frame_.width = size.width;
    frame_.height = size.height;
    frame_.pixels.assign(size_t(size.width) * size_t(size.height), description.background);
  }
  ComposeFrame(description, current.get(), next.get(), frame_);
}

void FrameScreen::Present() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_ = true;
    if (!put_elsewhere_) return PutLocked();
  }
  put_elsewhere_();
}

bool FrameScreen::Repaint() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return true;
  try {
    PutLocked();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void FrameScreen::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  frame_ = Image{};
  shown_ = false;
}

void FrameScreen::PutLocked() {
  canvas_.PutFrame(frame_, 0, 0, Rect{0, 0, frame_.width, frame_.height});
}

}  // namespace diascope
