/*
 * Hands out decoded slides so that equal requests share one image. One mutex guards the map of
 * entries, and each entry has its own for the decoding. The map holds frames only weakly; a
 * FramePicture's strong reference keeps its frame alive between Decode() and ReleasePixels().
 */
#include "saver/shared_frames.h"

#include <stdexcept>

namespace diascope {

std::shared_ptr<const Image> SharedFrames::Frame(const Picture& slide, const DecodeControl& control) {
  const Key key{&slide, control.min_width, control.min_height, control.drawn_width, control.drawn_height};
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Entries of frames no show holds any more go, so the map stays as small
    // as what is shown.
    for (auto it = entries_.begin(); it != entries_.end();) {
      // A use count of 1 means that no thread is between fetching this entry and finishing with
      // it. Copies are taken only under mutex_, so the count cannot rise during this check.
      if (it->first != key && it->second.use_count() == 1 && it->second->frame.expired()) {
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    std::shared_ptr<Entry>& slot = entries_[key];
    if (!slot) slot = std::make_shared<Entry>();
    entry = slot;
  }
  // The map is unlocked by now, so a slow decode holds up only callers with the same key. If it
  // throws, the next one waiting finds no frame and decodes for itself.
  std::lock_guard<std::mutex> decoding(entry->decoding);
  if (std::shared_ptr<const Image> frame = entry->frame.lock()) return frame;
  std::shared_ptr<const Image> frame = slide.DecodeShared(control);
  entry->frame = frame;
  return frame;
}

namespace {

bool SameSizes(const DecodeControl& a, const DecodeControl& b) {
  return a.min_width == b.min_width && a.min_height == b.min_height && a.drawn_width == b.drawn_width &&
         a.drawn_height == b.drawn_height;
}

}  // namespace

void FramePicture::Decode(const DecodeControl& control) {
  if (frame_ && SameSizes(made_for_, control)) return;
  frame_.reset();
  frame_ = frames_.Frame(slide_, control);
  made_for_ = control;
}

const Image& FramePicture::Pixels() const {
  if (!frame_) throw std::logic_error("slide used before Decode()");
  return *frame_;
}

}  // namespace diascope
