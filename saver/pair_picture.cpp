/*
 * Composes two slides side by side into one picture, and decides for a turn whether the show draws
 * such a pair or a single slide. Show() fixes the slides and their places in screen coordinates
 * and must come before any decoding; DecodeShared() scales those places to the drawn size and
 * copies each slide's pixels in, and Decode() keeps the result. PairSlides hands out a small set
 * of these pictures for reuse, and the functions after it lead from an animation context's turn to
 * the right picture, its caption areas and the next turn.
 */
#include "saver/pair_picture.h"

#include <algorithm>
#include <stdexcept>

#include "saver/slide_placement.h"
#include "saver/slide_show_source.h"

namespace diascope {

void PairPicture::Show(const Picture& left, const Picture& right, Size screen, Placement placement,
                       uint8_t scaling, RandomSource& random) {
  // Decode() compares only sizes, so an image left from the slides before would pass for this
  // pair's.
  image_.reset();
  left_ = &left;
  right_ = &right;
  screen_ = screen;
  // With an odd width the right half gets the extra column: 1367 gives 683 and 684.
  const int32_t middle = screen.width / 2;
  halves_ = {Rect{0, 0, middle, screen.height}, Rect{middle, 0, screen.width, screen.height}};
  const Picture* slides[2] = {&left, &right};
  for (size_t k = 0; k < 2; ++k) {
    const int32_t width = halves_[k].right - halves_[k].left;
    // The half stands in for the whole screen here, so the place comes out relative to the half's
    // left edge and is moved onto the screen below. The left slide draws from random first.
    Rect place = PlacedGeometry(placement, slides[k]->Width(), slides[k]->Height(), width, screen.height, width,
                                screen.height, scaling, random);
    place.left += halves_[k].left;
    place.right += halves_[k].left;
    places_[k] = place;
  }
}

Size PairPicture::DrawnSize(const DecodeControl& control) const {
  // Unless both sides are positive, the request names no size and the pair is made at the
  // screen's.
  if (control.drawn_width > 0 && control.drawn_height > 0) return Size{control.drawn_width, control.drawn_height};
  return screen_;
}

void PairPicture::Decode(const DecodeControl& control) {
  const Size size = DrawnSize(control);
  if (image_ && image_->width == size.width && image_->height == size.height) return;
  // Letting go first means this pair does not hold two full images at once, and holds none if
  // decoding throws.
  image_.reset();
  image_ = DecodeShared(control);
}

const Image& PairPicture::Pixels() const {
  if (!image_) throw std::logic_error("pair used before Decode()");
  return *image_;
}

std::shared_ptr<const Image> PairPicture::DecodeShared(const DecodeControl& control) const {
  if (!left_ || !right_) throw std::logic_error("pair used before Show()");
  const Size size = DrawnSize(control);
  auto image = std::make_shared<Image>();
  image->width = size.width;
  image->height = size.height;
  // Whatever neither slide covers keeps this colour.
  image->pixels.assign(size_t(size.width) * size_t(size.height), kWindowColor);
  const Picture* slides[2] = {left_, right_};
  const std::array<Rect, 2> shown_rects = SlideRects(size);
  for (size_t k = 0; k < 2; ++k) {
    const Rect place = Drawn(places_[k], size);
    const Rect shown = shown_rects[k];
    // A slide with nothing to show is not decoded at all.
    if (shown.IsEmpty()) continue;
    // Asked for at the size of the slide's whole place, not of the visible cut, so offsets into it
    // count from the place's corner.
    const std::shared_ptr<const Image> pixels = slides[k]->DecodeShared(
        DecodeForDrawing(place.right - place.left, place.bottom - place.top, control.keep_going));
    // The pixels may be fewer than the place asks for; the copy stops at their edge.
    const int32_t right = std::min(shown.right, place.left + pixels->width);
    const int32_t bottom = std::min(shown.bottom, place.top + pixels->height);
    for (int32_t y = shown.top; y < bottom && shown.left < right; ++y) {
      // A place starting at -20 and shown from 0 is read from its column 20 on.
      const uint32_t* from = &pixels->pixels[size_t(y - place.top) * size_t(pixels->width) + size_t(shown.left - place.left)];
      std::copy(from, from + (right - shown.left), &image->pixels[size_t(y) * size_t(size.width) + size_t(shown.left)]);
    }
  }
  return image;
}

Rect PairPicture::Drawn(const Rect& r, Size drawn) const {
  return placement_detail::MapToWindow(r.left, r.top, int64_t{r.right} - r.left, int64_t{r.bottom} - r.top,
                                       screen_.width, screen_.height, drawn.width, drawn.height);
}

std::array<Rect, 2> PairPicture::SlideRects(Size drawn) const {
  std::array<Rect, 2> rects;
  for (size_t k = 0; k < 2; ++k) {
    // A place can reach beyond its half, and without this cut it would paint over the other slide.
    rects[k] = Intersect(Drawn(places_[k], drawn),
                         Intersect(Drawn(halves_[k], drawn), Rect{0, 0, drawn.width, drawn.height}));
  }
  return rects;
}

std::vector<CaptionPart> ShownCaptionParts(const AnimationContext& context, const Picture& shown, Size size,
                                           const Rect& within) {
  const auto* pair = dynamic_cast<const PairPicture*>(&shown);
  if (!pair) return {CaptionPart{context.slide_number, within}};
  const std::array<Rect, 2> slides = pair->SlideRects(size);
  // The context's slide is the left one and its partner the right one, the order in which
  // TurnSlide() asks for the pair.
  return {CaptionPart{context.slide_number, Intersect(slides[0], within)},
          CaptionPart{context.partner_number, Intersect(slides[1], within)}};
}

// Finds the slot already showing these two slides in this order, or refills the one used longest
// ago. A pair found again keeps its places, random ones included. The returned reference shows
// this pair until a third different pair is asked for after it.
Picture& PairSlides::Pair(const SlideShowSource& source, int32_t first, int32_t second, RandomSource& random) {
  const Picture& left = source.Slide(first);
  const Picture& right = source.Slide(second);
  size_t slot = 0;
  for (size_t k = 0; k < pairs_.size(); ++k) {
    if (pairs_[k].Shows(left, right)) {
      slot = k;
      break;
    }
    // Slots never used stand at 0 and so go first; with uses 5, 3 and 4 the second slot is taken.
    if (used_[k] < used_[slot]) slot = k;
  }
  if (!pairs_[slot].Shows(left, right)) {
    const ShowSettings settings = source.Settings();
    pairs_[slot].Show(left, right, source.ScreenSize(), settings.placement, settings.scaling, random);
  }
  // Hits count as uses too, so a pair still being drawn does not age.
  used_[slot] = ++uses_;
  return pairs_[slot];
}

Picture& TurnSlide(AnimationContext& context, const SlideTurn& turn) {
  // A second slide of 0 means the turn has no partner; without a pair store only the first slide
  // is drawn.
  if (turn.second == 0 || !context.pairs) return context.source->Slide(turn.first);
  return context.pairs->Pair(*context.source, turn.first, turn.second, *context.random);
}

Picture& ShownSlide(AnimationContext& context) {
  return TurnSlide(context, SlideTurn{context.slide_number, context.partner_number});
}

PortraitSlide PortraitSlides(const SlideShowSource& source) {
  // The returned function holds a reference, so source must outlive it.
  return [&source](int32_t n) {
    const Picture& slide = source.Slide(n);
    return IsPortrait(slide.Width(), slide.Height());
  };
}

SlideTurn NextTurnInOrder(const AnimationContext& context) {
  const SlideShowSource& source = *context.source;
  // A context without a pair store asks for turns without pairing.
  return NextTurnInOrder(SlideTurn{context.slide_number, context.partner_number}, source.SlideCount(),
                         context.pairs != nullptr, PortraitSlides(source));
}

}  // namespace diascope
