#pragma once
// The pictures' thumbnails for the grid: each made once from its picture at
// the largest size the slider offers, and a copy of it at the size the grid
// shows, made from that one (never from the file again) when the size
// changes.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/picture.h"

namespace diascope {

// A picture of width x height fitted into a box x box square, its shape kept,
// never enlarged; each side at least 1.
Size ThumbnailFit(int width, int height, int box);

// `largest` fitted into box x box by averaging; a copy when it fits already.
Image ScaleThumbnail(const Image& largest, int box);

using Largest = std::shared_ptr<const Image>;

class ThumbnailShelf {
 public:
  int Box() const { return box_; }
  // The pictures whose copy at the new size must be made, each with the
  // largest thumbnail it comes from; the copies at the old size are dropped.
  std::vector<std::pair<std::string, Largest>> SetBox(int box);

  // A picture's largest thumbnail, which replaces the one held and its copy.
  void PutLargest(const std::string& path, Largest largest);
  // A copy made for `box` from `from`; dropped when the grid has moved on to
  // another size or the picture to another thumbnail meanwhile. True when kept.
  bool PutShown(const std::string& path, int box, const Largest& from, Image shown);

  // The thumbnail at the size shown (the largest itself where it fits), or
  // null while its copy is being made.
  const Image* Shown(const std::string& path) const;
  // The largest thumbnail, or null before the picture was looked at.
  const Image* LargestOf(const std::string& path) const;
  void Clear() { held_.clear(); }

 private:
  struct Held {
    Largest largest;
    Image shown;  // at box_; empty while it is made or where largest fits
    bool has_shown = false;
  };
  bool FitsAlready(const Image& largest) const;

  int box_ = 0;
  std::map<std::string, Held> held_;
};

}  // namespace diascope
