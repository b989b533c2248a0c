#pragma once
// Runs the studio's preview on a thread of its own: has the show's pictures
// prepared as a build would, ahead on a few threads of their own, lets the
// player's code draw them at the chosen screen size, with the saver's
// captions and clock, and hands each frame, scaled for the pane, to the
// window: with a busy sign while the show waits for a picture.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "studio/show_document.h"

namespace diascope {

struct PreviewRequest {
  ShowDocument show;  // a copy: the window goes on editing its own
  size_t slides = 0;  // the first pictures of the show that the saver shows
  // The one of them the show starts from, those after it following and the
  // ones before it after the last, as the saver goes round.
  size_t first = 0;
  Size screen;
  Size pane;
};

class PreviewPlayer {
 public:
  // Called on the player's thread with a pane-sized frame, or with the reason
  // the show cannot be previewed (and no pixels).
  using FrameFn = std::function<void(Image frame, std::string error)>;

  explicit PreviewPlayer(FrameFn frame);
  ~PreviewPlayer();
  PreviewPlayer(const PreviewPlayer&) = delete;
  PreviewPlayer& operator=(const PreviewPlayer&) = delete;

  // Starts the show anew, stopped, with its first slide at rest as soon as
  // that is prepared; the others are prepared meanwhile, in the order the
  // show brings them. A picture the last show had, with the same file and
  // conversion, is not prepared again. Stopped while a slide comes or goes,
  // it runs on until the next slide is at rest.
  void Load(PreviewRequest request);
  void SetPlaying(bool playing);
  // The pane's new size: the frame shown is drawn again for it, and the
  // show goes on as it was.
  void SetPane(Size pane);
  // The next slide, at rest.
  void Next();
  // The slide shown before, at rest.
  void Previous();

 private:
  class Show;
  void Run();

  FrameFn frame_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<PreviewRequest> pending_;
  int load_generation_ = 0;
  bool playing_ = false;
  int next_asked_ = 0;
  int previous_asked_ = 0;
  bool prepared_ = false;  // a picture was prepared since the thread last looked
  Size pane_;
  bool pane_changed_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace diascope
