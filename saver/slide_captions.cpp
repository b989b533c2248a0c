/*
 * Turns captions into texts, finds their place inside a slide's rectangle and draws them onto a
 * copy of its pixels. Captioned() takes each part through Has(), Mask() and PlaceCaption(), then
 * keeps the finished picture for a repeated request. The text masks are cached separately, as they
 * depend only on slide and width. The caches have no lock, so an object serves one thread at a
 * time.
 */
#include "saver/slide_captions.h"

#include "saver/text_plate.h"

#include <algorithm>
#include <utility>

namespace diascope {

std::vector<std::string> CaptionTexts(const std::vector<SlideCaption>& captions,
                                      const std::function<std::string(const CaptionDate&)>& date_text) {
  std::vector<std::string> texts;
  for (const SlideCaption& caption : captions) {
    if (caption.kind == SlideCaption::Kind::kText) {
      texts.push_back(caption.text);
    } else if (caption.kind == SlideCaption::Kind::kDate) {
      texts.push_back(date_text(caption.date));
    } else {
      // An empty text holds the place, because slide n's caption is looked up at index n - 1.
      texts.emplace_back();
    }
  }
  return texts;
}

int32_t CaptionTextHeight(int32_t monitor_height, int32_t dpi) {
  // 12 points at 96 dpi come to 1188 / 72 = 16 pixels; a monitor 1080 pixels tall asks for 1095 /
  // 30 = 36, which wins.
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

bool SlideCaptions::HasAny(const std::vector<CaptionPart>& parts) const {
  return std::any_of(parts.begin(), parts.end(), [this](const CaptionPart& part) { return Has(part.number); });
}

const TextMask& SlideCaptions::Mask(int32_t number, int32_t max_width, const std::vector<CaptionPart>& parts) {
  const auto key = std::make_pair(number, max_width);
  auto found = masks_.find(key);
  if (found == masks_.end()) {
    // Before a new mask is added, those of slides not in parts are dropped; a pair's other mask
    // stays. The reference returned holds only until a later call drops that mask.
    for (auto it = masks_.begin(); it != masks_.end();) {
      const int32_t held = it->first.first;
      const bool shown = std::any_of(parts.begin(), parts.end(), [held](const CaptionPart& p) { return p.number == held; });
      it = shown ? ++it : masks_.erase(it);
    }
    // The index is valid only because Captioned() has checked Has() first.
    found = masks_.emplace(key, raster_.Draw(texts_[size_t(number - 1)], text_height_, max_width)).first;
  }
  return found->second;
}

std::shared_ptr<const Image> SlideCaptions::Captioned(const std::vector<CaptionPart>& parts,
                                                      const std::shared_ptr<const Image>& pixels) {
  if (!pixels || !HasAny(parts)) {
    made_ = Made{};
    return pixels;
  }
  // The source address is only compared, never followed, so the source may be gone by now.
  if (made_.captioned && made_.parts == parts && made_.from == pixels.get() && made_.size.width == pixels->width &&
      made_.size.height == pixels->height) {
    return made_.captioned;
  }
  // Lets go of the last picture before copying the next, so this object does not hold both.
  made_ = Made{};
  std::shared_ptr<Image> captioned;
  for (const CaptionPart& part : parts) {
    if (!Has(part.number)) continue;
    const int32_t max_width = CaptionMaxTextWidth(part.within, text_height_);
    if (max_width <= 0) continue;
    const TextMask& mask = Mask(part.number, max_width, parts);
    // A mask wider than the limit is clamped here, so that PlaceCaption does not reject the
    // caption for its width.
    const CaptionPlace place =
        PlaceCaption(part.within, Size{std::min(mask.width, max_width), mask.height}, text_height_, corner_);
    if (place.plate.IsEmpty()) continue;
    // The source may be shared with other shows, so it is never drawn on. The copy waits for the
    // first caption that fits and then serves all parts.
    if (!captioned) captioned = std::make_shared<Image>(*pixels);
    DrawTextPlate(*captioned, mask, place.plate, place.text);
  }
  // Nothing fitted, so made_ stays empty and the next call tries the parts again, with any masks
  // still cached.
  if (!captioned) return pixels;
  made_ = Made{parts, pixels.get(), Size{pixels->width, pixels->height}, captioned};
  return captioned;
}

}  // namespace diascope
