#include "studio/preview_player_win.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "platform/com_apartment_win.h"
#include "platform/text_raster_win.h"
#include "studio/preview_frames.h"
#include "studio/slide_preparer.h"

namespace diascope {

namespace {

// How often a playing show is asked for a frame: a classic show's steps come
// 5 times a second, so 25 frames show each of them at once; a smooth show's
// frames move on every tick of its own.
std::chrono::nanoseconds FramePeriod(const PreviewRequest& show) {
  return std::chrono::nanoseconds(show.show.Settings().motion == Motion::kSmooth ? kPreviewFrameNs : 40'000'000);
}

// The saver's captions and clock for the show, in the viewer's formats.
// Each file's day taken is read once: a change of the show reads none again.
PreviewOverlay SaversOverlay(const ShowDocument& show, TextRaster& raster,
                             std::map<std::string, std::optional<CaptionDate>>& days) {
  PreviewOverlay overlay = OverlayOf(
      show, [](const CaptionDate& d) { return LongDateText(d.year, d.month, d.day); },
      [&days](const std::string& path) {
        const auto known = days.find(path);
        if (known != days.end()) return known->second;
        std::optional<CaptionDate> day;
        try {
          day = FileDayTaken(path);
        } catch (const std::exception&) {
          // Unreadable: named under Problems, and shown without a caption.
        }
        return days[path] = day;
      });
  overlay.raster = &raster;
  overlay.minute = LocalMinuteNow;
  const bool with_date = overlay.clock == ClockFace::kDateTime;
  overlay.clock_text = [with_date](int64_t minute) { return LocalClockText(minute, with_date); };
  return overlay;
}

}  // namespace

PreviewPlayer::PreviewPlayer(FrameFn frame) : frame_(std::move(frame)), worker_([this] { Run(); }) {}

PreviewPlayer::~PreviewPlayer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void PreviewPlayer::Load(PreviewRequest request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = std::make_unique<PreviewRequest>(std::move(request));
    ++load_generation_;
    playing_ = false;
    next_asked_ = 0;
  }
  wake_.notify_one();
}

void PreviewPlayer::SetPlaying(bool playing) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = playing;
  }
  wake_.notify_one();
}

void PreviewPlayer::SetPane(Size pane) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pane_ = pane;
    pane_changed_ = true;
  }
  wake_.notify_one();
}

void PreviewPlayer::Next() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++next_asked_;
  }
  wake_.notify_one();
}

void PreviewPlayer::Previous() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++previous_asked_;
  }
  wake_.notify_one();
}

void PreviewPlayer::Run() {
  // The system's picture codecs are COM objects.
  ComApartment com;
  using Clock = std::chrono::steady_clock;
  SlidePreparer preparer(SlidePreparer::DefaultThreads(), [this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      prepared_ = true;
    }
    wake_.notify_one();
  });
  GdiTextRaster raster;
  std::map<std::string, std::optional<CaptionDate>> days;
  std::unique_ptr<PreviewRequest> show;
  // After the preparer and the raster: it reads from them until it is gone.
  std::unique_ptr<PreviewFrames> frames;
  Clock::time_point last = Clock::now();
  bool advancing = false;  // played at the last frame, so the time since then is the show's
  for (;;) {
    std::unique_ptr<PreviewRequest> request;
    bool playing = false;
    bool prepared = false;
    int nexts = 0;
    int previouses = 0;
    std::optional<Size> pane;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto ready = [this] {
        return stopping_ || pending_ || next_asked_ > 0 || previous_asked_ > 0 || pane_changed_ || prepared_;
      };
      if (playing_ && frames) {
        // Counted from the last frame's time, so that making it does not slow the show's pace.
        wake_.wait_until(lock, last + FramePeriod(*show), ready);
      } else {
        // Stopped while a frame was made: on at once, to end on a slide at rest.
        wake_.wait(lock, [&] { return ready() || (playing_ && show) || advancing; });
      }
      if (stopping_) return;
      request = std::move(pending_);
      playing = playing_;
      nexts = std::exchange(next_asked_, 0);
      previouses = std::exchange(previous_asked_, 0);
      prepared = std::exchange(prepared_, false);
      if (std::exchange(pane_changed_, false)) pane = pane_;
    }
    if (pane && request) {
      request->pane = *pane;
    } else if (pane && show) {
      show->pane = *pane;
    }
    bool draw = pane.has_value();
    try {
      if (request) {
        frames.reset();
        show = std::move(request);
        const auto document = std::make_shared<const ShowDocument>(show->show);
        std::vector<std::string> keys = PreparedSlideKeys(*document);
        keys.resize(std::min(keys.size(), show->slides));
        preparer.SetShow(std::move(keys), [document](size_t i) { return PreparedSlideBytes(*document, i); });
        frames = std::make_unique<PreviewFrames>(preparer, show->slides, PreviewSettings(*document), show->screen,
                                                 1, show->first, SaversOverlay(*document, raster, days));
        frames->Next();  // the first slide at rest
        advancing = false;
        draw = true;
      } else if (!frames) {
        continue;
      } else if (nexts > 0 || previouses > 0) {
        for (int i = 0; i < previouses; ++i) frames->Previous();
        for (int i = 0; i < nexts; ++i) frames->Next();
        last = Clock::now();
        advancing = playing;
        draw = true;
      } else if (frames->WaitingFor() != 0) {
        // The show's time stands while it waits: it goes on as if no time had passed.
        if (prepared) frames->Advance(0);
        last = Clock::now();
        advancing = playing;
        draw = true;
      } else if (!playing) {
        // Stopped: never half of one slide and half of the next.
        if (advancing && !frames->AtRest()) {
          frames->Next();
          last = Clock::now();
          draw = true;
        }
        advancing = false;
      } else {
        const Clock::time_point now = Clock::now();
        if (advancing) {
          // The show's time keeps the real time's pace: what a frame took to
          // make, and the part of a millisecond left over, count in the next.
          const auto step = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
          frames->Advance(int32_t(std::min<int64_t>(step.count(), INT32_MAX)));
          last += step;
        } else {
          last = now;  // played again: it goes on from where it was stopped
        }
        advancing = true;
        draw = true;
      }
      if (!draw) continue;
      Image shown = ScaleToPane(frames->Frame(), show->pane);
      if (frames->WaitingFor() != 0) DrawBusySign(shown, preparer.Finished(), preparer.Count());
      frame_(std::move(shown), "");
    } catch (const std::exception& e) {
      frames.reset();
      show.reset();
      frame_(Image{}, e.what());
    }
  }
}

}  // namespace diascope
