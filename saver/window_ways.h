#pragma once
// The ways the shows of one window draw their frames when a way draws the
// whole window at once (one swap chain over every monitor): the first show
// that needs a way makes it and the others join it, and a way that failed
// for one show has failed for all, so the shows move on together and never
// ask for a second swap chain on the window.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/geometry.h"
#include "saver/frame_sink.h"

namespace diascope {

// One way's frames over the whole window, shared by its shows.
class WindowFrames {
 public:
  virtual ~WindowFrames() = default;
  // The sink of a show in `area` (client coordinates); null, with `why`,
  // once the way has failed.
  virtual std::unique_ptr<FrameSink> AddShow(const Rect& area, std::string& why) = 0;
};

class WindowWays {
 public:
  // Makes way number `way` over the window; null, with `why`, when it cannot.
  using Make = std::function<std::shared_ptr<WindowFrames>(size_t way, std::string& why)>;
  explicit WindowWays(Make make) : make_(std::move(make)) {}
  WindowWays(const WindowWays&) = delete;
  WindowWays& operator=(const WindowWays&) = delete;

  // The sink of a show in `area` on way number `way`: the way's frames
  // joined, made first when no show has; null, with `why`, when the way
  // cannot be made or has failed. A way is made only once the way before it
  // has failed, so its swap chain has gone.
  std::unique_ptr<FrameSink> Join(size_t way, const Rect& area, std::string& why);

 private:
  std::unique_ptr<FrameSink> JoinLocked(size_t way, const Rect& area, std::string& why);

  const Make make_;
  std::mutex mutex_;
  std::shared_ptr<WindowFrames> window_;
  size_t way_ = 0;
  std::map<size_t, std::string> failed_;  // why, by way
};

}  // namespace diascope
