#include "saver/slide_captions.h"

#include "saver/text_plate.h"

#include <algorithm>
#include <utility>

namespace diascope {
namespace {

}  // namespace

std::vector<std::string> CaptionTexts(const std::vector<SlideCaption>& captions,
                                      const std::function<std::string(const CaptionDate&)>& date_text) {
  std::vector<std::string> texts;
  for (const SlideCaption& caption : captions) {
    if (caption.kind == SlideCaption::Kind::kText) {
      texts.push_back(caption.text);
    } else if (caption.kind == SlideCaption::Kind::kDate) {
      texts.push_back(date_text(caption.date));
    } else {
      texts.emplace_back();
    }
  }
  return texts;
}

int32_t CaptionTextHeight(int32_t monitor_height, int32_t dpi) {
  const int32_t least = (12 * std::max(dpi, 1) + 36) / 72;
  return std::max((std::max(monitor_height, 0) + 15) / 30, least);
}

int32_t CaptionMaxTextWidth(const Rect& within, int32_t text_height) {
  // A margin of half a line from the slide's edge and the plate's padding.
  return (within.right - within.left) - 2 * (text_height / 2) - 2 * (text_height / 2);
}

CaptionPlace PlaceCaption(const Rect& within, Size text, int32_t text_height, CaptionCorner corner) {
  const int32_t margin = text_height / 2;
  const int32_t pad_x = text_height / 2;
  const int32_t pad_y = text_height / 6;
  const int32_t plate_w = text.width + 2 * pad_x;
  const int32_t plate_h = text.height + 2 * pad_y;
  if (text.width <= 0 || text.height <= 0 || plate_w + 2 * margin > within.right - within.left ||
      plate_h + 2 * margin > within.bottom - within.top) {
    return CaptionPlace{};
  }
  const bool left = corner == CaptionCorner::kBottomLeft || corner == CaptionCorner::kTopLeft;
  const bool top = corner == CaptionCorner::kTopLeft || corner == CaptionCorner::kTopRight;
  const int32_t x = left ? within.left + margin : within.right - margin - plate_w;
  const int32_t y = top ? within.top + margin : within.bottom - margin - plate_h;
  const Rect plate{x, y, x + plate_w, y + plate_h};
  return CaptionPlace{plate, Rect{x + pad_x, y + pad_y, x + pad_x + text.width, y + pad_y + text.height}};
}

SlideCaptions::SlideCaptions(std::vector<std::string> texts, CaptionCorner corner, TextRaster& raster,
                             int32_t monitor_height, int32_t dpi)
    : texts_(std::move(texts)), corner_(corner), raster_(raster),
      text_height_(CaptionTextHeight(monitor_height, dpi)) {}

bool SlideCaptions::Has(int32_t number) const {
  return number >= 1 && size_t(number) <= texts_.size() && !texts_[size_t(number - 1)].empty();
}

const TextMask& SlideCaptions::Mask(int32_t number, int32_t max_width) {
  const auto key = std::make_pair(number, max_width);
  auto found = masks_.find(key);
  if (found == masks_.end()) {
    // Only the sizes of the slide shown now are worth keeping.
    for (auto it = masks_.begin(); it != masks_.end();) it = it->first.first != number ? masks_.erase(it) : ++it;
    found = masks_.emplace(key, raster_.Draw(texts_[size_t(number - 1)], text_height_, max_width)).first;
  }
  return found->second;
}

std::shared_ptr<const Image> SlideCaptions::Captioned(int32_t number, const std::shared_ptr<const Image>& pixels,
                                                      const Rect& within) {
  if (!pixels || !Has(number)) {
    made_ = Made{};
    return pixels;
  }
  if (made_.captioned && made_.number == number && made_.from == pixels.get() &&
      made_.size.width == pixels->width && made_.size.height == pixels->height && made_.within == within) {
    return made_.captioned;
  }
  made_ = Made{};
  const int32_t max_width = CaptionMaxTextWidth(within, text_height_);
  if (max_width <= 0) return pixels;
  const TextMask& mask = Mask(number, max_width);
  const CaptionPlace place =
      PlaceCaption(within, Size{std::min(mask.width, max_width), mask.height}, text_height_, corner_);
  if (place.plate.IsEmpty()) return pixels;
  auto captioned = std::make_shared<Image>(*pixels);
  DrawTextPlate(*captioned, mask, place.plate, place.text);
  made_ = Made{number, pixels.get(), Size{pixels->width, pixels->height}, within, captioned};
  return captioned;
}

}  // namespace diascope
