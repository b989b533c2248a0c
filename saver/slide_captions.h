#pragma once
// The slides' captions, drawn onto each slide's prepared pixels when the slide
// is made, so every way of drawing it (the classic steps, the frame
// compositor, the graphics card) shows them without per-frame work, and each
// caption comes and goes with its slide.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "payload/show_options_block.h"
#include "payload/slide_captions_block.h"
#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/text_raster.h"

namespace diascope {

// The caption's line height on a monitor monitor_height pixels tall at dpi:
// in proportion to the monitor, and never below 12 points.
int32_t CaptionTextHeight(int32_t monitor_height, int32_t dpi);

// The text each slide's caption shows: its own, or its date as date_text
// formats it on the viewer's system; empty for none.
std::vector<std::string> CaptionTexts(const std::vector<SlideCaption>& captions,
                                      const std::function<std::string(const CaptionDate&)>& date_text);

// Where a caption of text_height lines goes inside `within`: the plate behind
// it and the text on the plate. The text may be at most MaxWidth wide.
struct CaptionPlace {
  Rect plate;
  Rect text;
};
int32_t CaptionMaxTextWidth(const Rect& within, int32_t text_height);
// Empty plate when the caption does not fit `within`.
CaptionPlace PlaceCaption(const Rect& within, Size text, int32_t text_height, CaptionCorner corner);

// One slide's caption on a picture: the slide and its rectangle in the
// picture's pixels (a pair's picture holds two).
struct CaptionPart {
  int32_t number = 0;
  Rect within;
  bool operator==(const CaptionPart& other) const { return number == other.number && within == other.within; }
};

class SlideCaptions {
 public:
  // texts: one per slide from slide 1, empty for none. raster must outlive this.
  SlideCaptions(std::vector<std::string> texts, CaptionCorner corner, TextRaster& raster, int32_t monitor_height,
                int32_t dpi);

  bool Has(int32_t number) const;
  // pixels with slide `number`'s caption drawn inside `within` (pixel
  // coordinates), made once for the last slide and size asked; the pixels
  // themselves for a slide without one or a caption that does not fit.
  std::shared_ptr<const Image> Captioned(int32_t number, const std::shared_ptr<const Image>& pixels,
                                         const Rect& within) {
    return Captioned({CaptionPart{number, within}}, pixels);
  }
  // The same for each part's slide in its own rectangle.
  bool HasAny(const std::vector<CaptionPart>& parts) const;
  std::shared_ptr<const Image> Captioned(const std::vector<CaptionPart>& parts,
                                         const std::shared_ptr<const Image>& pixels);

 private:
  // Only the masks of the slides shown now (parts) are kept.
  const TextMask& Mask(int32_t number, int32_t max_width, const std::vector<CaptionPart>& parts);

  std::vector<std::string> texts_;
  CaptionCorner corner_;
  TextRaster& raster_;
  int32_t text_height_;
  // The last slide made. The same slide's pixels at the same place and size
  // are the same pixels, even decoded again at the address of the last.
  struct Made {
    std::vector<CaptionPart> parts;
    const Image* from = nullptr;
    Size size;
    std::shared_ptr<const Image> captioned;
  } made_;
  std::map<std::pair<int32_t, int32_t>, TextMask> masks_;  // by slide and width
};

// A decoded slide seen with its caption: the slide's size and palette over
// pixels made from its own. Both must outlive the view.
class CaptionedView final : public Picture {
 public:
  CaptionedView(const Picture& slide, std::shared_ptr<const Image> pixels)
      : slide_(slide), pixels_(std::move(pixels)) {}
  int32_t Width() const override { return slide_.Width(); }
  int32_t Height() const override { return slide_.Height(); }
  const std::vector<PaletteEntry>& Palette() const override { return slide_.Palette(); }
  bool IsJpeg() const override { return slide_.IsJpeg(); }
  using Picture::Decode;
  void Decode(const DecodeControl&) override {}
  bool IsDecoded() const override { return true; }
  const Image& Pixels() const override { return *pixels_; }
  void ReleasePixels() override {}
  std::shared_ptr<const Image> DecodeShared(const DecodeControl&) const override { return pixels_; }

 private:
  const Picture& slide_;
  std::shared_ptr<const Image> pixels_;
};

}  // namespace diascope
