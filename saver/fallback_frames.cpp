#include "saver/fallback_frames.h"

#include <exception>

namespace diascope {

void FallbackFrames::Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
                             const std::shared_ptr<const Image>& next) {
  if (!fallen_) {
    try {
      preferred_.Compose(description, current, next);
      pending_ = description;
      pending_current_ = current;
      pending_next_ = next;
      return;
    } catch (const std::exception& failure) {
      FallBack(failure.what());
    }
  }
  fallback_.Compose(description, current, next);
}

void FallbackFrames::Present() {
  if (!fallen_) {
    try {
      preferred_.Present();
      // Held no longer than the frame is on its way: a slide that goes is let go.
      pending_current_.reset();
      pending_next_.reset();
      return;
    } catch (const std::exception& failure) {
      FallBack(failure.what());
      fallback_.Compose(pending_, pending_current_, pending_next_);
      pending_current_.reset();
      pending_next_.reset();
    }
  }
  fallback_.Present();
}

void FallbackFrames::FallBack(const char* why) {
  fallen_ = true;
  if (fell_back_) fell_back_(why);
}

}  // namespace diascope
