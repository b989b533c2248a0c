#include "studio/preview_frames.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/exception.h"
#include "platform/area_shrink.h"
#include "platform/software_canvas.h"
#include "saver/animation_engine.h"
#include "saver/decoded_slides.h"
#include "saver/frame_pacer.h"
#include "saver/frame_screen.h"
#include "saver/overlaid_slide_source.h"
#include "saver/pair_picture.h"
#include "saver/slide_deck.h"
#include "saver/slide_placement.h"
#include "saver/smooth_show.h"
#include "saver/slide_turns.h"
#include "saver/transition_effects.h"
#include "settings/show_options.h"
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
// read. A smooth show's frames fall on the preview's own frame ticks. A slide
// still being prepared holds the thread too, and the caller is told.
class PreviewShow : public SlideShowSource, public Sleeper, public FrameClock, public FrameWait {
 public:
  // Either `slides` (all read here) or `supply` of `count` slides.
  PreviewShow(const std::vector<std::vector<uint8_t>>* slides, SlideSupply* supply, size_t count,
              const ShowSettings& settings, Size screen, uint32_t seed, size_t first, const PreviewOverlay& overlay)
      : settings_(settings), screen_(screen), supply_(supply), canvas_(screen.width, screen.height, kWindowColor),
        frames_(canvas_), random_(seed), deal_random_(seed + 1), shown_(Overlaid(overlay)) {
    if (slides) {
      for (size_t i = 0; i < slides->size(); ++i) pictures_.push_back(ReadSlide((*slides)[i], i + 1));
    } else {
      pictures_.resize(count);
    }
    if (pictures_.empty()) throw std::runtime_error("no slides to preview");
    if (settings_.order == kOrderSequential) planned_.first = int32_t(first % pictures_.size());
    for (size_t k = 0; k < pictures_.size(); ++k) needed_.push_back((first + k) % pictures_.size());
    if (supply_) supply_->Upcoming(needed_);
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

  // SlideShowSource, on the show's thread.
  int32_t SlideCount() const override { return int32_t(pictures_.size()); }
  Picture& Slide(int32_t number) const override {
    std::unique_ptr<Picture>& picture = pictures_[size_t(number - 1)];
    if (!picture) picture = Fetch(number);
    return *picture;
  }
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
    RunToRest(lock, 1);
  }

  void Previous() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pos_ < 1) return;
    back_to_ = pos_ - 1;
    // A slide coming in is at rest first, then the one before it comes.
    RunToRest(lock, shown_rested_ ? 1 : 2);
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
  int32_t WaitingFor() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_slide_;
  }
  int64_t Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return (allowed_ == kForever ? now_ : std::max(allowed_, now_)) / kNsPerMs;
  }

 private:
  void RunToRest(std::unique_lock<std::mutex>& lock, int64_t rests) {
    rest_goal_ = rests_ + rests;
    allowed_ = kForever;
    Settle(lock);
  }

  void WaitLocked(std::unique_lock<std::mutex>& lock, int64_t at_ns) {
    if (at_ns <= now_) return;
    waiting_until_ = at_ns;
    changed_.notify_all();
    changed_.wait(lock, [&] { return abort_ || at_ns <= allowed_; });
    waiting_until_ = -1;
    if (abort_) throw EAnimator();
    now_ = at_ns;
  }

  // Until the show's thread waits for time not yet granted or for a slide
  // not yet prepared, or has ended. The thread works only in here.
  void Settle(std::unique_lock<std::mutex>& lock) {
    waiting_slide_ = 0;
    settling_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] {
      return ended_ || (waiting_until_ >= 0 && waiting_until_ > allowed_) || waiting_slide_ != 0;
    });
    settling_ = false;
    if (!error_.empty()) throw std::runtime_error(error_);
  }

  // Slide `number` from the supply, once it is prepared.
  std::unique_ptr<Picture> Fetch(int32_t number) const {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        if (abort_) throw EAnimator();
        if (settling_) {
          bytes = supply_->Prepared(size_t(number - 1));
          if (bytes) break;
          if (waiting_slide_ != number) {
            std::vector<size_t> order{size_t(number - 1)};
            order.insert(order.end(), needed_.begin(), needed_.end());
            supply_->Upcoming(std::move(order));
            waiting_slide_ = number;
            changed_.notify_all();
          }
        }
        changed_.wait(lock);
      }
    }
    return ReadSlide(*bytes, size_t(number));
  }

  void Mark(int32_t slide, bool at_rest) {
    std::lock_guard<std::mutex> lock(mutex_);
    slide_number_ = slide;
    at_rest_ = at_rest;
    if (!at_rest) return;
    ++rests_;
    shown_rested_ = true;
    // Next stops the clock where the slide is in.
    if (rest_goal_ && rests_ >= rest_goal_) {
      allowed_ = now_;
      rest_goal_ = 0;
    }
  }

  // This show as the saver's, with its captions and clock when it has them.
  std::unique_ptr<SlideShowSource> Overlaid(const PreviewOverlay& overlay) const {
    if (!overlay.raster) return nullptr;
    std::unique_ptr<SlideCaptions> captions;
    if (overlay.caption != CaptionSource::kNone && !overlay.captions.empty()) {
      captions = std::make_unique<SlideCaptions>(overlay.captions, overlay.caption_corner, *overlay.raster,
                                                 screen_.height, overlay.dpi);
    }
    std::unique_ptr<ScreenClock> clock;
    if (overlay.clock != ClockFace::kNone && settings_.motion == Motion::kSmooth && overlay.minute &&
        overlay.clock_text) {
      clock = std::make_unique<ScreenClock>(overlay.minute, overlay.clock_text, *overlay.raster, screen_, overlay.dpi,
                                            ClockCorner(overlay.caption, overlay.caption_corner));
    }
    if (!captions && !clock) return nullptr;
    return std::make_unique<OverlaidSlideSource>(*this, nullptr, std::move(captions), std::move(clock));
  }

  // The turns the saver's own rules deal, from a deck of the preview's. Each
  // turn at random is dealt a round ahead, so that the slides are prepared
  // in the order they come; with pairs a turn needs its slides' shapes, so
  // it is dealt at its time.
  SlideTurn DealTurn(const AnimationContext& context) {
    if (upcoming_.empty()) {
      const int32_t count = SlideCount();
      const TurnRules rules{settings_.order, settings_.random_order, context.pairs != nullptr};
      const bool ahead = !rules.pairs && settings_.order != kOrderSequential;
      for (int32_t i = 0; i < (ahead ? count : 1); ++i) {
        planned_ = NextTurn(deck_, 0, planned_, count, rules, PortraitSlides(*this), deal_random_);
        upcoming_.push_back(planned_);
      }
    }
    const SlideTurn turn = upcoming_.front();
    upcoming_.pop_front();
    return turn;
  }

  // The turn after the shown one: one stepped back to, one stepped on to
  // again after that, else a new one.
  void ChooseSlide(AnimationContext& context) {
    std::optional<SlideTurn> turn;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shown_rested_ = false;
      if (back_to_ >= 0) {
        pos_ = std::exchange(back_to_, -1);
        turn = history_[size_t(pos_)];
      } else if (pos_ + 1 < int64_t(history_.size())) {
        turn = history_[size_t(++pos_)];
      }
    }
    if (!turn) {
      turn = DealTurn(context);
      std::lock_guard<std::mutex> lock(mutex_);
      history_.push_back(*turn);
      if (history_.size() > kKeptTurns) history_.erase(history_.begin());
      pos_ = int64_t(history_.size()) - 1;
    }
    context.slide_number = turn->first;
    context.partner_number = turn->second;
    if (supply_) TellUpcoming(*turn);
  }

  // The turn's slides, those dealt ahead, then the rest in show order.
  void TellUpcoming(const SlideTurn& turn) {
    std::vector<size_t> order;
    const auto add = [&](const SlideTurn& t) {
      order.push_back(size_t(t.first - 1));
      if (t.second) order.push_back(size_t(t.second - 1));
    };
    add(turn);
    for (const SlideTurn& t : upcoming_) add(t);
    const size_t count = pictures_.size();
    for (size_t k = 0; k < count; ++k) order.push_back((size_t(turn.Last()) + k) % count);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      needed_ = order;
    }
    supply_->Upcoming(std::move(order));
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
    context.source = shown_ ? shown_.get() : this;
    context.captions = context.source->Captions();
    context.clock = context.source->OnScreenClock();
    context.sleeper = this;
    context.random = &random_;
    context.decoded = &decoded_;
    if (settings_.motion == Motion::kSmooth) context.screen = &frames_;
    // As the saver decides it for a monitor of the screen's shape.
    if (settings_.portrait_pairs && IsLandscape(screen_)) context.pairs = &pairs_;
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

  static constexpr size_t kKeptTurns = 1000;  // how far back Previous goes

  ShowSettings settings_;
  Size screen_;
  SlideSupply* supply_;  // null when every slide was read at the start
  mutable std::vector<std::unique_ptr<Picture>> pictures_;  // each read when the show first asks
  SoftwareCanvas canvas_;
  FrameScreen frames_;
  SeededRandom random_;
  PairSlides pairs_;       // before decoded_, which may name them as it goes
  DecodedSlides decoded_;
  // Dealing has a generator of its own, so that dealing ahead takes nothing
  // from the effects' and positions' draws.
  SeededRandom deal_random_;
  std::unique_ptr<SlideShowSource> shown_;  // null: this, with neither captions nor a clock
  SlideDeck deck_;
  SlideTurn planned_;                // the last turn dealt
  std::deque<SlideTurn> upcoming_;   // dealt, not yet shown
  std::vector<SlideTurn> history_;   // shown, oldest first

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int64_t now_ = 0;  // ns, as the frame clock
  int64_t allowed_ = 0;
  int64_t waiting_until_ = -1;  // the end of the wait the thread is in; -1 while it works
  int64_t rests_ = 0;
  int64_t rest_goal_ = 0;
  int64_t pos_ = -1;      // history_'s shown turn
  int64_t back_to_ = -1;  // the turn Previous asked for
  bool shown_rested_ = false;
  mutable std::vector<size_t> needed_;  // the order last told to the supply
  mutable int32_t waiting_slide_ = 0;   // the slide the thread waits to be prepared
  bool settling_ = false;
  int32_t slide_number_ = 0;
  bool at_rest_ = false;
  bool abort_ = false;
  bool ended_ = false;
  std::string error_;
  std::thread thread_;  // last: started once everything it uses is made
};

PreviewFrames::PreviewFrames(const std::vector<std::vector<uint8_t>>& slides, const ShowSettings& settings,
                             Size screen, uint32_t seed)
    : show_(std::make_unique<PreviewShow>(&slides, nullptr, slides.size(), settings, screen, seed, 0,
                                          PreviewOverlay{})) {}

PreviewFrames::PreviewFrames(SlideSupply& supply, size_t count, const ShowSettings& settings, Size screen,
                             uint32_t seed, size_t first, const PreviewOverlay& overlay)
    : show_(std::make_unique<PreviewShow>(nullptr, &supply, count, settings, screen, seed, first, overlay)) {}

PreviewFrames::~PreviewFrames() = default;

void PreviewFrames::Advance(int32_t milliseconds) { show_->Advance(milliseconds); }
void PreviewFrames::Next() { show_->Next(); }
void PreviewFrames::Previous() { show_->Previous(); }
int32_t PreviewFrames::WaitingFor() const { return show_->WaitingFor(); }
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

namespace {

// The build's own request for the document: a slide's conversion its own
// over the show's, the show options those it writes.
SaverRequest BuildRequest(const ShowDocument& document) {
  SaverRequest request = DefaultSaverRequest();
  ApplyShowFile(document.ToShowFile(), request);
  return request;
}

}  // namespace

ShowSettings PreviewSettings(const ShowDocument& document) {
  ShowSettings show = PreviewSettings(document.Settings());
  const std::optional<ShowOptions> options = BuildRequest(document).content.show_options;
  if (options) {
    show.random_order = options->random_order;
    show.portrait_pairs = options->portrait_pairs;
  }
  return show;
}

PreviewOverlay OverlayOf(const ShowDocument& document, const std::function<std::string(const CaptionDate&)>& date_text,
                         const DayTakenFn& day_taken) {
  PreviewOverlay overlay;
  const SaverRequest request = BuildRequest(document);
  const std::optional<ShowOptions>& options = request.content.show_options;
  if (!options) return overlay;
  overlay.caption = options->caption;
  overlay.caption_corner = options->caption_corner;
  overlay.clock = options->clock;
  try {
    overlay.captions = CaptionTexts(SlideCaptionsOf(request, nullptr, day_taken), date_text);
  } catch (const std::exception&) {
    overlay.captions.clear();  // named under Problems
  }
  return overlay;
}

std::vector<std::string> PreparedSlideKeys(const ShowDocument& document) {
  std::vector<std::string> keys;
  for (const PictureJob& job : BuildRequest(document).slides) {
    const ConvertOptions& o = job.options;
    keys.push_back(job.path + '\n' + std::to_string(o.fit_width) + 'x' + std::to_string(o.fit_height) + ' ' +
                   std::to_string(int(o.format)) + ' ' + std::to_string(o.jpeg_quality));
  }
  return keys;
}

std::vector<uint8_t> PreparedSlideBytes(const ShowDocument& document, size_t index) {
  if (index >= document.Pictures().size()) throw std::out_of_range("no picture " + std::to_string(index + 1));
  const SaverRequest request = BuildRequest(document);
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

void DrawBusySign(Image& pane, size_t done, size_t total) {
  for (uint32_t& pixel : pane.pixels) pixel = (pixel >> 2) & 0x3F3F3F;
  const int32_t width = pane.width * 3 / 5, height = std::max(pane.height / 24, 4);
  if (width < 4 || pane.height < height) return;
  const int32_t left = (pane.width - width) / 2, top = (pane.height - height) / 2;
  const int32_t filled = total ? int32_t(int64_t{width - 2} * int64_t(std::min(done, total)) / int64_t(total)) : 0;
  for (int32_t y = top; y < top + height; ++y) {
    for (int32_t x = left; x < left + width; ++x) {
      const bool edge = y == top || y == top + height - 1 || x == left || x == left + width - 1;
      const bool full = x - left - 1 < filled;
      pane.pixels[size_t(y) * size_t(pane.width) + size_t(x)] = edge || full ? 0xFFFFFF : 0x404040;
    }
  }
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
