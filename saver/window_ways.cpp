#include "saver/window_ways.h"

namespace diascope {

std::unique_ptr<FrameSink> WindowWays::Join(size_t way, const Rect& area, std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<FrameSink> sink = JoinLocked(way, area, why);
  if (!sink) failed_.emplace(way, why);
  return sink;
}

std::unique_ptr<FrameSink> WindowWays::JoinLocked(size_t way, const Rect& area, std::string& why) {
  const auto failed = failed_.find(way);
  if (failed != failed_.end()) {
    why = failed->second;
    return nullptr;
  }
  if (window_ && way_ == way) return window_->AddShow(area, why);
  if (window_ && way_ > way) {
    why = "a later way draws the window";
    return nullptr;
  }
  // The way before has failed: its shows let go of it as they move on.
  window_.reset();
  way_ = way;
  window_ = make_(way, why);
  return window_ ? window_->AddShow(area, why) : nullptr;
}

}  // namespace diascope
