#pragma once
// Two portrait slides shown as one slide: a picture of the screen's size with
// each slide placed in its half as the show places a slide on the screen, so
// that every way of drawing a slide (the classic steps, the smooth effects,
// the card's textures, pan and zoom) draws a pair as it is.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "payload/show_options_block.h"
#include "platform/geometry.h"
#include "platform/picture.h"
#include "saver/animator_core.h"
#include "saver/slide_captions.h"
#include "saver/slide_turns.h"

namespace diascope {

class SlideShowSource;

class PairPicture final : public Picture {
 public:
  // left and right must outlive their showing. Mode 1 (random position) draws
  // each half's place from random here, so the pair keeps it.
  void Show(const Picture& left, const Picture& right, Size screen, Placement placement, uint8_t scaling,
            RandomSource& random);
  bool Shows(const Picture& left, const Picture& right) const { return left_ == &left && right_ == &right; }

  int32_t Width() const override { return screen_.width; }
  int32_t Height() const override { return screen_.height; }
  const std::vector<PaletteEntry>& Palette() const override { return no_palette_; }
  bool IsJpeg() const override { return false; }
  using Picture::Decode;
  // Keeps pixels made at the drawn size asked.
  void Decode(const DecodeControl& control) override;
  bool IsDecoded() const override { return image_ != nullptr; }
  const Image& Pixels() const override;
  void ReleasePixels() override { image_.reset(); }
  // Each slide decoded for the size it has in its half (on a screen of the
  // drawn size), cut to its half, on the window's colour.
  std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const override;
  // Each slide's rectangle, cut to its half, in pixels of the drawn size.
  std::array<Rect, 2> SlideRects(Size drawn) const;

 private:
  Size DrawnSize(const DecodeControl& control) const;
  Rect Drawn(const Rect& on_screen, Size drawn) const;

  const Picture* left_ = nullptr;
  const Picture* right_ = nullptr;
  Size screen_;
  std::array<Rect, 2> halves_;  // on the screen
  std::array<Rect, 2> places_;  // each slide's, within its half
  std::shared_ptr<const Image> image_;
  std::vector<PaletteEntry> no_palette_;
};

// The pairs one show draws: the last few are kept, as the show's decoded
// slides may still name them. Used by the show's thread only.
class PairSlides {
 public:
  Picture& Pair(const SlideShowSource& source, int32_t first, int32_t second, RandomSource& random);

 private:
  std::array<PairPicture, 3> pairs_;
  std::array<uint64_t, 3> used_{};
  uint64_t uses_ = 0;
};

// Whether each of source's slides is portrait.
PortraitSlide PortraitSlides(const SlideShowSource& source);

// The picture of a turn on the context's show: its slide alone, or the pair.
Picture& TurnSlide(AnimationContext& context, const SlideTurn& turn);
// The context's own turn.
Picture& ShownSlide(AnimationContext& context);
// Where the captions of the context's own turn go on its picture's pixels of
// `size`: the slide's within `within`, or each slide of a pair within its own
// rectangle and `within`.
std::vector<CaptionPart> ShownCaptionParts(const AnimationContext& context, const Picture& shown, Size size,
                                           const Rect& within);
// The turn sequential order brings after the context's.
SlideTurn NextTurnInOrder(const AnimationContext& context);

}  // namespace diascope
