#include <vips/vips8>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "payload/blob_res.h"
#include "platform/area_shrink.h"
#include "platform/exception.h"
#include "platform/software_canvas.h"
#include "saver/slide_placement.h"
#include "saver/shared_frames.h"
#include "saver/slide_show_source.h"
#include "saver/smooth_show.h"
#include "saver/transition_effects.h"
#include "settings/show_options.h"
#include "tools/lib/code_page.h"
#include "tools/lib/exif_date.h"
#include "tools/lib/imaging_library.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/parallel_jobs.h"
#include "tools/lib/preview_drawing.h"
#include "tools/lib/show_preview.h"
#include "tools/lib/smooth_preview.h"

namespace diascope {

using vips::VImage;

bool PreviewAvailable() { return true; }

namespace {

constexpr int kThumbnailWidth = 320;
constexpr int kFrameMs = 40;   // 25 frames a second
constexpr int kRestMs = 1000;  // the slide at rest between its way in and out
constexpr int kSmoothGifEffort = 3;

VImage Scaled(const VImage& image, int width) {
  return image.resize(double(width) / image.width(), VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
}

// An animation's frames, each shown for its delay.
class GifFrames {
 public:
  void Add(const VImage& frame, int delay_ms) {
    frames_.push_back(frame);
    delays_.push_back(delay_ms);
  }
  // effort: of the palettes' search, 1..10; 0 the library's own.
  void Write(const std::string& path, int effort = 0) const {
    VImage strip = VImage::arrayjoin(frames_, VImage::option()->set("across", 1));
    strip.set("page-height", frames_.front().height());
    strip.set("delay", delays_);
    strip.set("loop", 0);
    strip.gifsave(path.c_str(), effort > 0 ? VImage::option()->set("effort", effort) : nullptr);
  }

 private:
  std::vector<VImage> frames_;
  std::vector<int> delays_;
};

// Takes a frame whenever the effect has waited a frame's time; the waits are
// the effect's own, so the frames are its steps as the player times them.
class FrameRecorder : public Sleeper {
 public:
  FrameRecorder(const SoftwareCanvas& canvas, int width) : canvas_(canvas), width_(width) {}
  void Sleep(int32_t milliseconds) override {
    if (milliseconds <= 0) return;
    now_ += milliseconds;
    waited_ += milliseconds;
    if (waited_ >= kFrameMs) Take();
  }
  int64_t NowMs() override { return now_; }
  // The canvas as it stands, shown for `hold` ms more than waited since the last frame.
  void Take(int hold = 0) {
    VImage frame = ImageToVips(canvas_.Pixels());
    gif_.Add(frame.width() == width_ ? frame : Scaled(frame, width_), std::max(waited_, kFrameMs) + hold);
    waited_ = 0;
  }
  void WriteGif(const std::string& path) const { gif_.Write(path); }

 private:
  const SoftwareCanvas& canvas_;
  int width_;
  int64_t now_ = 0;
  int waited_ = 0;
  GifFrames gif_;
};

struct Show {
  PayloadDefaults defaults;
  std::vector<Picture*> slides;
};

Rect Place(const Picture& picture, const PreviewOptions& options, uint8_t scaling, RandomSource& random) {
  return PlaceOnScreen(picture, Size{options.screen_width, options.screen_height}, gShowOptions.placement, scaling,
                       random);
}

// One slide's way in, a rest, and its way out, as the player draws them.
void Animate(Picture& picture, int effect, const PreviewOptions& options, uint8_t scaling, int32_t duration_ms,
             RandomSource& random, const std::string& path) {
  SoftwareCanvas canvas(options.screen_width, options.screen_height, kWindowColor);
  FrameRecorder recorder(canvas, options.animation_width);
  const Rect slide = Place(picture, options, scaling, random);
  picture.Decode(DecodeForDrawing(slide.right - slide.left, slide.bottom - slide.top));
  const EffectTools tools{kWindowColor, recorder, random};
  recorder.Take();
  EffectTable[size_t(effect)](canvas, slide, picture, duration_ms, true, tools);
  recorder.Take(kRestMs);
  EffectTable[size_t(effect)](canvas, slide, picture, duration_ms, false, tools);
  recorder.Take(kRestMs / 2);
  recorder.WriteGif(path);
}

// A smooth show's slide as the player's smooth show draws it, a frame every
// kFrameMs: its way in, a rest, and its way out or the next slide blending
// in; of Pan and Zoom a rest's time of its movement.
void AnimateSmooth(Picture& picture, Picture& next, int effect, const PreviewOptions& options,
                   const ShowSettings& show, RandomSource& random, const std::string& path) {
  SmoothSlidePreview preview;
  preview.slide = &picture;
  preview.next = &next;
  preview.settings = show;
  preview.settings.effect = uint8_t(effect);
  preview.screen = Size{options.screen_width, options.screen_height};
  preview.frame_ms = kFrameMs;
  preview.rest_ms = kRestMs;
  GifFrames gif;
  // Each frame is kept, at the animation's width, until the next one comes,
  // to learn how long it shows. The many frames of a smooth animation are
  // shrunk at once, by the player's area shrink, so that only small ones are kept.
  const int width = options.animation_width;
  const auto small = [&](const Image& frame) {
    if (frame.width <= width) return frame.width == width ? ImageToVips(frame) : Scaled(ImageToVips(frame), width);
    const int height = std::max(1, int((int64_t{frame.height} * width * 2 + frame.width) / (int64_t{frame.width} * 2)));
    return ImageToVips(ShrinkImage(frame, width, height));
  };
  VImage shown = small(Image{preview.screen.width, preview.screen.height,
                             std::vector<uint32_t>(size_t(preview.screen.width) * size_t(preview.screen.height),
                                                   kWindowColor)});
  // The screen is black for a frame before the slide comes in, as in the
  // classic animations.
  int64_t shown_at = 0;
  const int64_t end = PlaySmoothSlide(preview, random, [&](const Image& put, int64_t at_ms) {
                        at_ms += kFrameMs;
                        if (at_ms > shown_at) gif.Add(shown, int(at_ms - shown_at));
                        shown = small(put);
                        shown_at = at_ms;
                      }) +
                      kFrameMs;
  gif.Add(shown, int(std::max<int64_t>(end - shown_at, kFrameMs)) + kRestMs / 2);
  // Several times the classic steps' frames: a lighter search for each one's
  // palette (a little coarser in colour) writes them in well under half the time.
  gif.Write(path, kSmoothGifEffort);
}

// The slide's caption as the sheet labels it (UTF-8, marked up): its text,
// or the day taken as a date the author reads the same anywhere; the viewer's
// system words it in its own format.
std::string CaptionLabel(int number, int code_page) {
  if (gShowOptions.caption == CaptionSource::kNone || size_t(number) > gSlideCaptions.size()) return "";
  const SlideCaption& caption = gSlideCaptions[size_t(number - 1)];
  std::string text;
  if (caption.kind == SlideCaption::Kind::kText) {
    text = FromCodePage(caption.text, code_page);
  } else if (caption.kind == SlideCaption::Kind::kDate) {
    text = IsoDayText(caption.date);
  }
  if (text.empty()) return "";
  char* escaped = g_markup_escape_text(text.c_str(), -1);
  const std::string label = std::string("  ") + escaped;
  g_free(escaped);
  return label;
}

// The slide on the whole screen, numbered and with its caption, for the
// contact sheet.
VImage Tile(Picture& picture, int number, const PreviewOptions& options, uint8_t scaling, RandomSource& random) {
  SoftwareCanvas canvas(options.screen_width, options.screen_height, kWindowColor);
  DrawAtRest(canvas, picture, gShowOptions.placement, scaling, random);
  VImage tile = ImageToVips(canvas.Pixels());
  if (tile.width() > kThumbnailWidth) tile = Scaled(tile, kThumbnailWidth);
  const std::string caption = CaptionLabel(number, options.code_page);
  const VImage label = VImage::text(("<b>" + std::to_string(number) + "</b>" + caption).c_str(),
                                    VImage::option()->set("dpi", 110)->set("font", "sans"));
  const VImage box = (VImage::black(label.width() + 8, label.height() + 4, VImage::option()->set("bands", 3)) +
                      std::vector<double>{255, 255, 255})
                         .cast(VIPS_FORMAT_UCHAR);
  const VImage ink = label.embed(4, 2, box.width(), box.height());
  // Black digits on a white box in the tile's top-left corner.
  tile = tile.insert((box - VImage::bandjoin({ink, ink, ink})).cast(VIPS_FORMAT_UCHAR), 0, 0);
  return tile.embed(6, 6, tile.width() + 12, tile.height() + 12,
                    VImage::option()->set("background", std::vector<double>{40, 40, 40}));
}

// The effect's name as the packer takes it.
std::string EffectName(int effect) { return kEffectNames[effect]; }

std::string Number(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// One picture of the preview, drawn on a job's thread with numbers of its own.
struct PreviewJob {
  std::string what;
  std::function<void(RandomSource&)> draw;
};

}  // namespace

std::vector<std::string> WriteShowPreview(const std::string& packed, const std::string& directory,
                                          const PreviewOptions& options, const PreviewProgress& progress) {
  StartImagingLibrary();
  std::vector<std::string> written;
  try {
    LoadPayloadFrom(packed, true);
  } catch (const Exception& e) {
    throw std::runtime_error(packed + ": " + e.Message());
  }
  // The pictures are released however this ends.
  struct Release {
    ~Release() { FreePictures(); }
  } release;
  if (gSlideList.Count() == 0) throw std::runtime_error(packed + ": no slides");
  const PayloadDefaults& d = gPayloadDefaults;
  const uint8_t scaling = d.Scaling();
  const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  const int32_t duration = TransitionDurationMs(d.TransitionTime());
  // Each job draws through a view of its own onto the slides' shared pixels,
  // so several may draw one slide at once.
  SharedFrames frames;
  const bool smooth = gShowOptions.motion == Motion::kSmooth;
  ShowSettings show;
  show.transition_tenths = d.TransitionTime();
  show.sustain_seconds = d.SustainTime();
  show.scaling = scaling;
  show.placement = gShowOptions.placement;
  show.motion = gShowOptions.motion;
  const auto animate = [&](int n, int effect, const std::string& path) {
    return [&, n, effect, path](RandomSource& random) {
      FramePicture picture(gSlideList.Slide(n), frames);
      // A classic show plays the smooth shows' own effects as Cut.
      if (!smooth) return Animate(picture, ChooseEffect(uint8_t(effect), true, 0, random), options, scaling, duration, random, path);
      FramePicture next(gSlideList.Slide(n % gSlideList.Count() + 1), frames);
      AnimateSmooth(picture, next, effect, options, show, random, path);
    };
  };
  std::vector<VImage> tiles(size_t(gSlideList.Count()));
  std::vector<PreviewJob> jobs;
  written.push_back(dir + "contact-sheet.png");
  // The show's own effects are chosen in its order, each after the one before.
  SeededRandom order(options.seed);
  int current = 0;
  for (int n = 1; n <= gSlideList.Count(); ++n) {
    const std::function<void(RandomSource&)> tile = [&, n](RandomSource& random) {
      FramePicture picture(gSlideList.Slide(n), frames);
      tiles[size_t(n - 1)] = Tile(picture, n, options, scaling, random);
    };
    if (options.effect == 0) {
      jobs.push_back({"slide " + std::to_string(n), tile});
      continue;
    }
    current = options.effect > 0 ? options.effect
              : smooth           ? ChooseSmoothEffect(d.Effect(), current, order)
                                 : ChooseEffect(d.Effect(), true, current, order);
    written.push_back(dir + "slide-" + Number(n) + ".gif");
    const auto animation = animate(n, current, written.back());
    jobs.push_back({"slide " + std::to_string(n), [tile, animation](RandomSource& random) {
                      tile(random);
                      animation(random);
                    }});
  }
  if (options.effect == 0) {
    for (int effect = 1; effect <= (smooth ? kEffectPanAndZoom : kEffectZoom); ++effect) {
      const std::string name = EffectName(effect);
      written.push_back(dir + "effect-" + std::to_string(effect) + "-" + name + ".gif");
      jobs.push_back({"effect " + std::to_string(effect) + " (" + name + ")", animate(1, effect, written.back())});
    }
  }
  try {
    size_t done = 0;
    RunInParallel(
        jobs.size(), options.jobs,
        [&](size_t i) {
          SeededRandom random(options.seed + uint32_t(i) + 1);
          jobs[i].draw(random);
        },
        [&](size_t i) {
          if (progress) progress(++done, jobs.size(), jobs[i].what);
        });
    const VImage sheet = VImage::arrayjoin(tiles, VImage::option()->set("across", std::min<int>(4, int(tiles.size()))));
    sheet.pngsave(written.front().c_str());
  } catch (const vips::VError& e) {
    vips_error_clear();
    throw std::runtime_error(std::string("cannot write the preview: ") + e.what());
  } catch (const Exception& e) {
    throw std::runtime_error(packed + ": " + e.Message());
  }
  return written;
}

}  // namespace diascope
