#pragma once
// The studio's live preview: the player's own placement, transitions and
// timing drawn on the software canvas at a chosen screen size, on a clock that
// moves only when asked, and the frames scaled for the window's pane.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/text_raster.h"
#include "saver/slide_show_source.h"
#include "studio/slide_preparer.h"
#include "tools/lib/saver_build.h"

namespace diascope {

class PreviewShow;
class ShowDocument;
struct DocumentSettings;

// How often a smooth show's frame moves in the preview: the ticks its frames
// are paced to, and how often the window asks for one. 30 a second fall
// evenly on a 60 Hz display, and leave a 1920 x 1080 show's frames (a few ms
// to make) most of a core to spare.
constexpr int64_t kPreviewFrameNs = 1'000'000'000 / 30;

// The document's settings as the player's show loop takes them.
ShowSettings PreviewSettings(const DocumentSettings& settings);
// The same with the show options a build writes for the document (random
// order dealt like a deck, portrait pairs), which have no control.
ShowSettings PreviewSettings(const ShowDocument& document);

// The captions and the clock the saver lays over the show, drawn with the
// saver's own code on the preview's screen as on a monitor of its size.
struct PreviewOverlay {
  // Each slide's caption as the saver shows it (in the show's code page),
  // empty for none; no captions at all when this is empty.
  std::vector<std::string> captions;
  CaptionSource caption = CaptionSource::kNone;
  CaptionCorner caption_corner = CaptionCorner::kBottomRight;
  ClockFace clock = ClockFace::kNone;  // a smooth show's
  // The clock's minute now and its text for a minute (with the date for
  // ClockFace::kDateTime), as the screen's clock asks them.
  std::function<int64_t()> minute;
  std::function<std::string(int64_t minute)> clock_text;
  TextRaster* raster = nullptr;  // neither captions nor a clock without one
  int32_t dpi = 96;              // the screen's
};

// The overlay a build of the document gives its saver on its one screen,
// the primary monitor, but for the raster and the clock's functions: the
// captions, each date as `date_text` writes it, the days taken as
// `day_taken` gives them, and the clock. A show with a caption its code page
// cannot hold (a problem that stops a build) shows no captions.
PreviewOverlay OverlayOf(const ShowDocument& document, const std::function<std::string(const CaptionDate&)>& date_text,
                         const DayTakenFn& day_taken);

// For each picture of the document, a text that changes whenever what the
// build makes of it would: its file and its conversion.
std::vector<std::string> PreparedSlideKeys(const ShowDocument& document);

// Picture `index` of the document as the saver will hold it: converted and
// fitted as a build does it, and checked by the player's decoders. Throws
// std::runtime_error naming the file when it cannot be.
std::vector<uint8_t> PreparedSlideBytes(const ShowDocument& document, size_t index);

class PreviewFrames {
 public:
  // slides: each a JPEG or BMP as it goes into the saver (the prepared bytes),
  // read by the player's own decoders. Throws std::runtime_error naming the
  // slide's number when one is refused, or for no slides, or a screen size
  // the canvas cannot have. `seed` stands in for the player's clock-seeded
  // generator, so that Random effects, order and positions repeat.
  PreviewFrames(const std::vector<std::vector<uint8_t>>& slides, const ShowSettings& settings, Size screen,
                uint32_t seed = 1);
  // `count` slides taken from `supply` (which outlives this) as the show
  // reaches them, a show in order starting from slide index `first`. A slide
  // that is not prepared yet holds the show (WaitingFor) until the next call
  // after it is; one that cannot be prepared ends it, and that call throws
  // the supply's error.
  // `overlay`, when given, lays captions and the clock over it as the saver
  // would.
  PreviewFrames(SlideSupply& supply, size_t count, const ShowSettings& settings, Size screen, uint32_t seed = 1,
                size_t first = 0, const PreviewOverlay& overlay = {});
  ~PreviewFrames();
  PreviewFrames(const PreviewFrames&) = delete;
  PreviewFrames& operator=(const PreviewFrames&) = delete;

  // Moves the show's clock on by `milliseconds` (play calls it with the time
  // since the last frame) and returns when the player's code has drawn all it
  // would in that time (a smooth show's frame of the last tick in it). It can
  // take a decode's time: a slide is decoded when the show reaches it, as the
  // player does.
  void Advance(int32_t milliseconds);
  // Runs the show on until the next slide is in and at rest: from a slide at
  // rest the one after it, from a slide coming in that one.
  void Next();
  // Back to the slide shown before the one at rest (or coming in), at rest;
  // Next after it steps on through the same slides again. Nothing before
  // the first.
  void Previous();
  // The 1-based number of the slide the show waits to be prepared; 0 when it
  // waits for none. Advance(0) lets it go on once that slide is prepared.
  int32_t WaitingFor() const;

  // The canvas as the player's code left it, screen-sized.
  const Image& Frame() const;
  Size ScreenSize() const;
  // The 1-based number of the slide coming in, at rest or going out; 0 before
  // the first.
  int32_t SlideNumber() const;
  bool AtRest() const;
  int64_t NowMs() const;

 private:
  std::unique_ptr<PreviewShow> show_;
};

// `frame` fitted into a pane of `pane` pixels keeping its shape and centred,
// the rest of the pane in the window's colour. Shrinking averages each pane
// pixel over the area of the frame it covers; enlarging takes the nearest
// pixel. The window draws this image as it is, so its pane equals it.
Image ScaleToPane(const Image& frame, Size pane);

// The pane's frame dimmed, with a bar across it filled to `done` of
// `total`: the preview waits for its slides to be prepared.
void DrawBusySign(Image& pane, size_t done, size_t total);

// The largest difference of one colour channel between two pictures of one
// size; -1 when their sizes differ.
int MaxChannelDifference(const Image& a, const Image& b);

// The frame of one slide at rest on a `screen`-sized canvas, placed as the
// player places it: what PreviewFrames shows once that slide is in, and what
// the packer's preview draws for it. Throws std::runtime_error when the slide
// cannot be read.
Image RestFrame(const std::vector<uint8_t>& slide, const ShowSettings& settings, Size screen, uint32_t seed = 1);

}  // namespace diascope
