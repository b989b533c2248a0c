#include "studio/preview_frames.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/exception.h"
#include "platform/area_shrink.h"
#include "platform/software_canvas.h"
#include "saver/animation_engine.h"
#include "saver/decoded_slides.h"
#include "saver/frame_pacer.h"
#include "saver/frame_screen.h"
#include "saver/slide_placement.h"
#include "saver/smooth_show.h"
#include "saver/transition_effects.h"
#include "studio/show_document.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/preview_drawing.h"
#include "tools/lib/saver_build.h"

namespace diascope {

namespace {

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();
constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kRunOnLateNs = 1000 * kNsPerMs;

std::unique_ptr<Picture> ReadSlide(const std::vector<uint8_t>& bytes, size_t number) {
  try {
    if (IsJpegData(bytes)) return LoadJpegPicture(bytes.data(), bytes.size());
    if (IsBmpData(bytes)) return LoadBitmapPicture(bytes.data(), bytes.size());
    throw Exception("not a BMP or JPEG picture");
  } catch (const Exception& e) {
    throw std::runtime_error("slide " + std::to_string(number) + ": " + e.Message());
  }
}

}  // namespace

// The show's thread runs the player's code against a clock that the caller
// moves: each sleep and each frame's wait holds until the caller has granted
// its time, so between calls the thread stands still and the canvas can be
// read. A smooth show's frames fall on the preview's own frame ticks.
class PreviewShow : public SlideShowSource, public Sleeper, public FrameClock, public FrameWait {
 public:
  PreviewShow(const std::vector<std::vector<uint8_t>>& slides, const ShowSettings& settings, Size screen,
              uint32_t seed)
      : settings_(settings), screen_(screen), canvas_(screen.width, screen.height, kWindowColor),
        frames_(canvas_), random_(seed) {
    if (slides.empty()) throw std::runtime_error("no slides to preview");
    for (size_t i = 0; i < slides.size(); ++i) pictures_.push_back(ReadSlide(slides[i], i + 1));
    thread_ = std::thread([this] { Run(); });
    try {
      std::unique_lock<std::mutex> lock(mutex_);
      Settle(lock);
    } catch (...) {
      thread_.join();  // it has ended
      throw;
    }
  }

  ~PreviewShow() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      abort_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // SlideShowSource
  int32_t SlideCount() const override { return int32_t(pictures_.size()); }
  Picture& Slide(int32_t number) const override { return *pictures_[size_t(number - 1)]; }
  ShowSettings Settings() const override { return settings_; }
  Size ScreenSize() const override { return screen_; }
  bool FullScreen() const override { return true; }

  // Sleeper, FrameClock and FrameWait, on the show's thread.
  void Sleep(int32_t milliseconds) override {
    if (milliseconds <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    WaitLocked(lock, now_ + milliseconds * kNsPerMs);
  }
  int64_t NowMs() override { return NowNs() / kNsPerMs; }
  int64_t NowNs() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void WaitUntil(int64_t at_ns) override {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitLocked(lock, at_ns);
    // Next sees none of the frames on its way, so it lets each frame's wait
    // run late: the show skips them as on a slow display, and every motion
    // still ends on its last frame.
    if (allowed_ == kForever) now_ += kRunOnLateNs;
  }

  // On the caller's thread.
  void Advance(int32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (allowed_ != kForever) allowed_ = std::max(allowed_, now_) + std::max(milliseconds, 0) * kNsPerMs;
    Settle(lock);
  }

  void Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    rest_goal_ = rests_ + 1;
    allowed_ = kForever;
    Settle(lock);
  }

  const Image& Frame() const { return canvas_.Pixels(); }
  int32_t SlideNumber() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slide_number_;
  }
  bool AtRest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return at_rest_;
  }
  int64_t Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return (allowed_ == kForever ? now_ : std::max(allowed_, now_)) / kNsPerMs;
  }

 private:
  void WaitLocked(std::unique_lock<std::mutex>& lock, int64_t at_ns) {
    if (at_ns <= now_) return;
    waiting_until_ = at_ns;
    changed_.notify_all();
    changed_.wait(lock, [&] { return abort_ || at_ns <= allowed_; });
    waiting_until_ = -1;
    if (abort_) throw EAnimator();
    now_ = at_ns;
  }

  // Until the show's thread waits for time not yet granted, or has ended.
  void Settle(std::unique_lock<std::mutex>& lock) {
    changed_.notify_all();
    changed_.wait(lock, [&] { return ended_ || (waiting_until_ >= 0 && waiting_until_ > allowed_); });
    if (!error_.empty()) throw std::runtime_error(error_);
  }

  void Mark(int32_t slide, bool at_rest) {
    std::lock_guard<std::mutex> lock(mutex_);
    slide_number_ = slide;
    at_rest_ = at_rest;
    if (!at_rest) return;
    ++rests_;
    // Next stops the clock where the slide is in.
    if (rest_goal_ && rests_ >= rest_goal_) {
      allowed_ = now_;
      rest_goal_ = 0;
    }
  }

  void ChooseSlide(AnimationContext& context) {
    context.slide_number = ChooseNextSlide(context.slide_number, SlideCount(), settings_.order, random_);
  }

  // AnimationEngine::PlaySlides with each slide's rest marked. Its decode
  // ahead during the sustain is left out: it changes when the next slide is
  // decoded, not what is drawn or when.
  void PlayClassic(AnimationContext& context) {
    for (;;) {
      ChooseSlide(context);
      Mark(context.slide_number, false);
      PlaceSlide(context);
      RunTransition(true, context);
      Mark(context.slide_number, true);
      AnimatorWait(int32_t(std::min<int64_t>(int64_t{settings_.sustain_seconds} * 1000, INT32_MAX)), *this);
      Mark(context.slide_number, false);
      RunTransition(false, context);
      AnimatorWait(kAfterSlideMs, *this);
    }
  }

  // The player's own smooth show, its frames on the preview's frame ticks.
  void PlaySmooth(AnimationContext& context) {
    const FramePacing pacing{this, this, kPreviewFrameNs, nullptr};
    SmoothShow show(
        context, frames_, pacing, [&] { ChooseSlide(context); }, [] {},
        [&](SlideStage stage) { Mark(context.slide_number, stage == SlideStage::kAtRest); });
    show.PlaySlides();
  }

  void Run() {
    AnimationContext context;
    context.canvas = &canvas_;
    context.source = this;
    context.sleeper = this;
    context.random = &random_;
    context.decoded = &decoded_;
    if (settings_.motion == Motion::kSmooth) context.screen = &frames_;
    try {
      ClearWindow(context);
      if (context.screen) {
        PlaySmooth(context);
      } else {
        PlayClassic(context);
      }
    } catch (const EAnimator&) {
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = e.what();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  ShowSettings settings_;
  Size screen_;
  std::vector<std::unique_ptr<Picture>> pictures_;
  SoftwareCanvas canvas_;
  FrameScreen frames_;
  SeededRandom random_;
  DecodedSlides decoded_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int64_t now_ = 0;  // ns, as the frame clock
  int64_t allowed_ = 0;
  int64_t waiting_until_ = -1;  // the end of the wait the thread is in; -1 while it works
  int64_t rests_ = 0;
  int64_t rest_goal_ = 0;
  int32_t slide_number_ = 0;
  bool at_rest_ = false;
  bool abort_ = false;
  bool ended_ = false;
  std::string error_;
  std::thread thread_;  // last: started once everything it uses is made
};

PreviewFrames::PreviewFrames(const std::vector<std::vector<uint8_t>>& slides, const ShowSettings& settings,
                             Size screen, uint32_t seed)
    : show_(std::make_unique<PreviewShow>(slides, settings, screen, seed)) {}

PreviewFrames::~PreviewFrames() = default;

void PreviewFrames::Advance(int32_t milliseconds) { show_->Advance(milliseconds); }
void PreviewFrames::Next() { show_->Next(); }
const Image& PreviewFrames::Frame() const { return show_->Frame(); }
Size PreviewFrames::ScreenSize() const { return show_->ScreenSize(); }
int32_t PreviewFrames::SlideNumber() const { return show_->SlideNumber(); }
bool PreviewFrames::AtRest() const { return show_->AtRest(); }
int64_t PreviewFrames::NowMs() const { return show_->Now(); }

ShowSettings PreviewSettings(const DocumentSettings& settings) {
  ShowSettings show;
  show.transition_tenths = settings.transition;
  show.sustain_seconds = settings.sustain;
  show.effect = settings.effect;
  show.scaling = settings.scaling;
  show.order = settings.order;
  show.placement = settings.placement;
  show.motion = settings.motion;
  return show;
}

std::vector<uint8_t> PreparedSlideBytes(const ShowDocument& document, size_t index) {
  if (index >= document.Pictures().size()) throw std::out_of_range("no picture " + std::to_string(index + 1));
  // The build's own rule for a slide's conversion: its own over the show's.
  SaverRequest request = DefaultSaverRequest();
  ApplyShowFile(document.ToShowFile(), request);
  const PictureJob& job = request.slides[index];
  return LoadCheckedPicture(job.path, [&](std::vector<uint8_t> bytes) {
           return PreparePicture(std::move(bytes), job.options);
         }).file.bytes;
}

Image ScaleToPane(const Image& frame, Size pane) {
  Image out;
  out.width = std::max(pane.width, 0);
  out.height = std::max(pane.height, 0);
  out.pixels.assign(size_t(out.width) * size_t(out.height), kWindowColor);
  if (frame.width < 1 || frame.height < 1 || out.width < 1 || out.height < 1) return out;
  // The largest size of the frame's shape that fits, rounded to the nearest pixel.
  int32_t width = out.width;
  int32_t height = int32_t((int64_t{frame.height} * width * 2 + frame.width) / (int64_t{frame.width} * 2));
  if (height > out.height) {
    height = out.height;
    width = int32_t((int64_t{frame.width} * height * 2 + frame.height) / (int64_t{frame.height} * 2));
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  Image scaled;
  if (width <= frame.width && height <= frame.height) {
    scaled = ShrinkImage(frame, width, height);
  } else {
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
      const int32_t sy = int32_t(int64_t{y} * frame.height / height);
      for (int32_t x = 0; x < width; ++x) {
        scaled.pixels[size_t(y) * size_t(width) + size_t(x)] = frame.At(int32_t(int64_t{x} * frame.width / width), sy);
      }
    }
  }
  const int32_t left = (out.width - width) / 2, top = (out.height - height) / 2;
  for (int32_t y = 0; y < height; ++y) {
    std::copy_n(scaled.pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(width)), width,
                out.pixels.begin() + std::ptrdiff_t(size_t(top + y) * size_t(out.width) + size_t(left)));
  }
  return out;
}

int MaxChannelDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      worst = std::max(worst, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
    }
  }
  return worst;
}

Image RestFrame(const std::vector<uint8_t>& slide, const ShowSettings& settings, Size screen, uint32_t seed) {
  const std::unique_ptr<Picture> picture = ReadSlide(slide, 1);
  SoftwareCanvas canvas(screen.width, screen.height, kWindowColor);
  SeededRandom random(seed);
  try {
    DrawAtRest(canvas, *picture, settings.placement, settings.scaling, random);
  } catch (const Exception& e) {
    throw std::runtime_error("slide 1: " + e.Message());
  }
  return canvas.Pixels();
}

}  // namespace diascope
