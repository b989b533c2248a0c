#pragma once
// What the studio's list shows of a picture file: its size, format, any
// warning and its thumbnails, found on worker threads so that adding a
// hundred photos keeps the window responsive.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "studio/show_document.h"
#include "studio/thumbnail_shelf.h"

namespace diascope {

// The sizes a look makes its thumbnails in: the detail list's (fitted into
// small), the grid's largest (fitted into a largest x largest square) and
// the grid's copy at the size it shows (shown x shown).
struct ThumbnailBoxes {
  Size small;
  int largest = 0;
  int shown = 0;
};

struct PictureLook {
  std::string path;
  PictureFacts facts;
  // Each empty when the picture could not be read.
  Image thumbnail;  // the detail list's
  Largest largest;
  Image shown;
  int shown_box = 0;
};

// A grid thumbnail's copy at another size, made from its largest.
struct ScaledLook {
  std::string path;
  int box = 0;
  Largest from;
  Image shown;
};

// Reads the file and looks at it; never throws (a picture that cannot be
// read says so in its warning). Whether it is larger than the fit size is the
// list's to say, as the fit may change.
PictureLook LookAtPicture(const std::string& path, const ThumbnailBoxes& boxes);

// Worker threads that look at the pictures queued to them, in order of
// queueing, and hand each look to `looked` on the thread that made it; asked
// to, they scale grid thumbnails to another size first and hand each to
// `scaled`. Destroying it stops the workers after the pictures in hand.
class PictureLooker {
 public:
  PictureLooker(ThumbnailBoxes boxes, size_t threads, std::function<void(PictureLook)> looked,
                std::function<void(ScaledLook)> scaled);
  ~PictureLooker();
  PictureLooker(const PictureLooker&) = delete;
  PictureLooker& operator=(const PictureLooker&) = delete;

  // One a core: below normal priority, they take only what the window and
  // the preview leave.
  static size_t DefaultThreads();

  void Queue(const std::string& path);
  // Looks from now on make the grid's copy at `box`, and these thumbnails
  // are scaled to it ahead of the looks waiting; scalings to another size
  // asked before and not yet begun are dropped.
  void Scale(int box, std::vector<std::pair<std::string, Largest>> pictures);

 private:
  void Run();

  ThumbnailBoxes boxes_;
  std::function<void(PictureLook)> looked_;
  std::function<void(ScaledLook)> scaled_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::deque<std::pair<std::string, Largest>> scalings_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace diascope
