#pragma once
// How the studio shows the show's pictures, kept with the window's other
// memory: as the detail list or as a grid of thumbnails, and how large the
// grid's thumbnails are.
#include <string>

namespace diascope {

// The size slider's range and start: the box a grid thumbnail fits in, in
// pixels at 96 DPI.
constexpr int kLeastThumbnailBox = 64;
constexpr int kLargestThumbnailBox = 256;
constexpr int kDefaultThumbnailBox = 128;

struct PictureView {
  bool thumbnails = false;  // the grid; else the detail list
  int box = kDefaultThumbnailBox;
  bool operator==(const PictureView& other) const { return thumbnails == other.thumbnails && box == other.box; }
};

// "thumbnails 160" or "details 96". Defaults first, then each word checked:
// an unknown view or a size that is not a whole number within the slider's
// range leaves that part as a new studio has it.
PictureView ParsePictureView(const std::string& stored);
std::string StorePictureView(const PictureView& view);

}  // namespace diascope
