/*
 * Turns the picture view into two words of text and back, with defaults for what doesn't parse.
 */
#include "studio/picture_view.h"

#include <sstream>

namespace diascope {

PictureView ParsePictureView(const std::string& stored) {
  PictureView view;
  std::istringstream words(stored);
  std::string name, size, rest;
  words >> name >> size >> rest;
  if (!rest.empty()) return view;  // not what a studio writes
  if (name == "thumbnails") view.thumbnails = true;
  // Three digits at most, with no sign, keep stoi from throwing; 0160 is refused for its length
  // and 300 by the range.
  if (!size.empty() && size.size() <= 3 && size.find_first_not_of("0123456789") == std::string::npos) {
    const int box = std::stoi(size);
    if (box >= kLeastThumbnailBox && box <= kLargestThumbnailBox) view.box = box;
  }
  return view;
}

std::string StorePictureView(const PictureView& view) {
  return std::string(view.thumbnails ? "thumbnails " : "details ") + std::to_string(view.box);
}

}  // namespace diascope
