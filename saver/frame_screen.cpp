#include "saver/frame_screen.h"

#include <chrono>
#include <exception>
#include <utility>

#include "saver/frame_change.h"
#include "saver/frame_compositor.h"

namespace diascope {
namespace {

// Longer than the window's thread takes to put a frame, short next to how
// fast a stop must be seen: that thread waits for the show's to end.
constexpr auto kPutWait = std::chrono::milliseconds(100);

// Whether both are of one owner (or both of none), even one gone since.
bool SameOwner(const std::weak_ptr<const Image>& was, const std::shared_ptr<const Image>& is) {
  return !was.owner_before(is) && !is.owner_before(was);
}

}  // namespace

void FrameScreen::Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
                          const std::shared_ptr<const Image>& next) {
  const Size size = canvas_.ClientSize();
  std::unique_lock<std::mutex> lock(mutex_);
  put_done_.wait_for(lock, kPutWait, [this] { return !put_pending_; });
  if (frame_.width != size.width || frame_.height != size.height) {
    frame_ = Image{};  // the old size goes before the new one is made
    frame_.width = size.width;
    frame_.height = size.height;
    frame_.pixels.assign(size_t(size.width) * size_t(size.height), description.background);
    composed_known_ = false;
  }
  const Rect changed = composed_known_ ? ChangedArea(composed_, description, SameOwner(composed_current_, current),
                                                     SameOwner(composed_next_, next), size)
                                       : Rect{0, 0, size.width, size.height};
  unput_ = Enclosing(unput_, changed);
  // A compose that fails part way leaves a frame no description tells.
  composed_known_ = false;
  compositor_.Compose(description, current.get(), next.get(), frame_);
  composed_ = description;
  composed_current_ = current;
  composed_next_ = next;
  composed_known_ = true;
}

void FrameScreen::Present() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shown_ = true;
    if (!put_elsewhere_) return PutLocked(unput_);
    // One request on its way is enough: its put shows the newest frame.
    if (std::exchange(put_pending_, true)) return;
  }
  put_elsewhere_();
}

bool FrameScreen::Repaint() {
  std::lock_guard<std::mutex> lock(mutex_);
  return TakePutLocked(Rect{0, 0, frame_.width, frame_.height});
}

bool FrameScreen::PutHandedOver() {
  std::lock_guard<std::mutex> lock(mutex_);
  return TakePutLocked(unput_);
}

bool FrameScreen::TakePutLocked(const Rect& area) {
  if (!shown_) return true;
  put_pending_ = false;
  put_done_.notify_all();
  try {
    PutLocked(area);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void FrameScreen::PutLocked(Rect area) {
  // Even a frame that changed nothing is handed to the canvas, which puts
  // nothing then: a canvas that records frames sees every one.
  canvas_.PutFrame(frame_, 0, 0, area);
  unput_ = Rect{};
}

}  // namespace diascope
