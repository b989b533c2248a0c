#pragma once
// Frames drawn by a preferred sink (the graphics card's) until it fails, as
// when its device is lost, then by the other (software) from that frame on:
// the frame that failed is drawn again there, so the show goes on from the
// same moment without a gap.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "saver/frame_sink.h"

namespace diascope {

class FallbackFrames : public FrameSink {
 public:
  // Both sinks must outlive this one; fell_back, when given, is told once why.
  FallbackFrames(FrameSink& preferred, FrameSink& fallback,
                 std::function<void(const std::string&)> fell_back = nullptr)
      : preferred_(preferred), fallback_(fallback), fell_back_(std::move(fell_back)) {}

  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override;
  void Present() override;
  bool Repaint() override { return (fallen_ ? fallback_ : preferred_).Repaint(); }

 private:
  void FallBack(const char* why);

  FrameSink& preferred_;
  FrameSink& fallback_;
  std::function<void(const std::string&)> fell_back_;
  std::atomic<bool> fallen_{false};  // read by the window's thread too
  // The frame composed but not yet presented, to compose again on the fallback.
  FrameDescription pending_;
  std::shared_ptr<const Image> pending_current_;
  std::shared_ptr<const Image> pending_next_;
};

}  // namespace diascope
