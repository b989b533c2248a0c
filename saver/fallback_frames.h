#pragma once
// Frames drawn by one way (the graphics card's) until it fails, as when its
// device is lost, then by the next way that can be made, from that frame on:
// the frame that failed is drawn again there, so the show goes on from the
// same moment without a gap.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "saver/frame_sink.h"

namespace diascope {

// A way of drawing frames, made only when the one before it has failed.
struct FrameWay {
  std::string name;
  // The way's sink; null, with `why` saying why, when it cannot be made.
  std::function<std::unique_ptr<FrameSink>(std::string& why)> make;
};

class FallbackFrames : public FrameSink {
 public:
  // told(way, why) says that a way failed (or could not be made), and why;
  // with `why` empty, that it draws from now on.
  using Told = std::function<void(const std::string& way, const std::string& why)>;

  // `first`, the way called `name`, draws until it fails; the failed sink
  // goes before the next of `then` is made (a window holds one swap chain at
  // a time). When the last fails too, its failure is thrown.
  FallbackFrames(std::string name, std::unique_ptr<FrameSink> first, std::vector<FrameWay> then,
                 Told told = nullptr)
      : name_(std::move(name)), current_(std::move(first)), then_(std::move(then)), told_(std::move(told)) {}

  void Compose(const FrameDescription& description, const std::shared_ptr<const Image>& current,
               const std::shared_ptr<const Image>& next) override;
  void Present() override;
  // Nothing while the next way is being made: it draws the frame anew.
  bool Repaint() override;
  bool PutHandedOver() override;

 private:
  void ComposePending();
  FrameSink& Current();
  // Called while the failure is handled; rethrows it when no way is left.
  void TakeNextWay(const char* why);
  void Tell(const std::string& way, const std::string& why) {
    if (told_) told_(way, why);
  }

  std::string name_;  // of the way that draws
  // Replaced by the show's thread, used by the window's thread for repaints.
  std::mutex current_mutex_;
  std::unique_ptr<FrameSink> current_;
  const std::vector<FrameWay> then_;
  size_t next_way_ = 0;
  Told told_;
  // The frame composed but not yet presented, to compose again on the next way.
  FrameDescription pending_;
  std::shared_ptr<const Image> pending_current_;
  std::shared_ptr<const Image> pending_next_;
};

}  // namespace diascope
