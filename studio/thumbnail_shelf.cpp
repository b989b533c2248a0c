/*
 * Keeps two sizes of each picture: the largest thumbnail and a copy reduced to the box the grid
 * shows. A new box drops the copies and lists those to remake; the caller can scale each with
 * ScaleThumbnail and hand it back through PutShown, which drops results that no longer match. All
 * scaling starts from the largest, so repeated size changes don't add up losses.
 */
#include "studio/thumbnail_shelf.h"

#include <algorithm>

#include "platform/area_shrink.h"

namespace diascope {

Size ThumbnailFit(int width, int height, int box) {
  if (width <= 0 || height <= 0 || box <= 0) return {};
  if (width <= box && height <= box) return {width, height};
  // The longer side takes the box; the other is rounded to the nearest pixel.
  if (width >= height) return {box, std::max(1, int((int64_t(height) * box + width / 2) / width))};
  // A 200x300 picture in a box of 96 gives (200 * 96 + 150) / 300 = 64, so 64x96; a 3x1000 one
  // would round to 0 and is raised to 1.
  return {std::max(1, int((int64_t(width) * box + height / 2) / height)), box};
}

Image ScaleThumbnail(const Image& largest, int box) {
  const Size fit = ThumbnailFit(largest.width, largest.height, box);
  if (fit.width <= 0) return {};
  if (fit.width == largest.width && fit.height == largest.height) return largest;
  return ShrinkImage(largest, fit.width, fit.height);
}

bool ThumbnailShelf::FitsAlready(const Image& largest) const {
  const Size fit = ThumbnailFit(largest.width, largest.height, box_);
  return fit.width == largest.width && fit.height == largest.height;
}

std::vector<std::pair<std::string, Largest>> ThumbnailShelf::SetBox(int box) {
  std::vector<std::pair<std::string, Largest>> wanted;
  if (box == box_) return wanted;
  box_ = box;
  for (auto& [path, held] : held_) {
    held.shown = Image{};
    held.has_shown = false;
    if (!FitsAlready(*held.largest)) wanted.emplace_back(path, held.largest);
  }
  return wanted;
}

void ThumbnailShelf::PutLargest(const std::string& path, Largest largest) {
  // Keeps null out of held_, since SetBox and Shown dereference the largest unchecked.
  if (!largest) return;
  held_[path] = Held{std::move(largest), Image{}, false};
}

bool ThumbnailShelf::PutShown(const std::string& path, int box, const Largest& from, Image shown) {
  const auto it = held_.find(path);
  // Compares the pointers, not the pixels: a replaced thumbnail makes older copies stale.
  if (box != box_ || it == held_.end() || it->second.largest != from) return false;
  it->second.shown = std::move(shown);
  it->second.has_shown = true;
  return true;
}

const Image* ThumbnailShelf::Shown(const std::string& path) const {
  const auto it = held_.find(path);
  if (it == held_.end()) return nullptr;
  if (it->second.has_shown) return &it->second.shown;
  return FitsAlready(*it->second.largest) ? it->second.largest.get() : nullptr;
}

const Image* ThumbnailShelf::LargestOf(const std::string& path) const {
  const auto it = held_.find(path);
  return it == held_.end() ? nullptr : it->second.largest.get();
}

}  // namespace diascope
