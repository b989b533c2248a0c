#pragma once
// What the studio's list shows of a picture file: its size, format, any
// warning and a small thumbnail, found on a worker thread so that adding a
// hundred photos keeps the window responsive.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/picture.h"
#include "studio/show_document.h"

namespace diascope {

struct PictureLook {
  std::string path;
  PictureFacts facts;
  Image thumbnail;  // empty when the picture could not be read
};

// Reads the file and looks at it; never throws (a picture that cannot be
// read says so in its warning). Whether it is larger than the fit size is the
// list's to say, as the fit may change.
PictureLook LookAtPicture(const std::string& path, int thumb_width, int thumb_height);

// One worker thread that looks at the pictures queued to it, in order, and
// hands each look to `done` on that thread. Destroying it stops the worker
// after the picture in hand.
class PictureLooker {
 public:
  PictureLooker(int thumb_width, int thumb_height, std::function<void(PictureLook)> done);
  ~PictureLooker();
  PictureLooker(const PictureLooker&) = delete;
  PictureLooker& operator=(const PictureLooker&) = delete;

  void Queue(const std::string& path);

 private:
  void Run();

  int thumb_width_, thumb_height_;
  std::function<void(PictureLook)> done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace diascope
