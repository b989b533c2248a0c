#include "saver/fallback_frames.h"

#include <exception>
#include <utility>

#include "platform/exception.h"

namespace diascope {

void FallbackFrames::Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
                             const std::shared_ptr<const Image>& next) {
  pending_ = description;
  pending_current_ = current;
  pending_next_ = next;
  ComposePending();
}

void FallbackFrames::ComposePending() {
  for (;;) {
    FrameSink& sink = Current();
    try {
      sink.Compose(pending_, pending_current_, pending_next_);
      return;
    } catch (const std::exception& failure) {
      TakeNextWay(failure.what());
    }
  }
}

void FallbackFrames::Present() {
  for (;;) {
    FrameSink& sink = Current();
    try {
      sink.Present();
      break;
    } catch (const std::exception& failure) {
      TakeNextWay(failure.what());
      ComposePending();
    }
  }
  // Held no longer than the frame is on its way: a slide that goes is let go.
  pending_current_.reset();
  pending_next_.reset();
}

FrameSink& FallbackFrames::Current() {
  // Every way has failed: the show ends where it is.
  if (!current_) throw Exception("No way left to draw frames");
  return *current_;
}

bool FallbackFrames::Repaint() {
  std::lock_guard<std::mutex> lock(current_mutex_);
  return current_ ? current_->Repaint() : true;
}

bool FallbackFrames::PutHandedOver() {
  std::lock_guard<std::mutex> lock(current_mutex_);
  return current_ ? current_->PutHandedOver() : true;
}

void FallbackFrames::TakeNextWay(const char* why) {
  Tell(name_, why);
  std::unique_ptr<FrameSink> failed;
  {
    std::lock_guard<std::mutex> lock(current_mutex_);
    failed = std::move(current_);
  }
  // Let go outside the lock: the window's thread may be needed meanwhile.
  failed.reset();
  while (next_way_ < then_.size()) {
    const FrameWay& way = then_[next_way_++];
    std::string why_not;
    std::unique_ptr<FrameSink> sink = way.make(why_not);
    if (!sink) {
      Tell(way.name, why_not);
      continue;
    }
    name_ = way.name;
    Tell(name_, {});
    std::lock_guard<std::mutex> lock(current_mutex_);
    current_ = std::move(sink);
    return;
  }
  throw;
}

}  // namespace diascope
