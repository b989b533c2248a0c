#include "studio/preview_player_win.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "platform/com_apartment_win.h"
#include "studio/preview_frames.h"

namespace diascope {

namespace {

// How often a playing show is asked for a frame: a classic show's steps come
// 5 times a second, so 25 frames show each of them at once; a smooth show's
// frames move on every tick of its own.
std::chrono::nanoseconds FramePeriod(const PreviewRequest& show) {
  return std::chrono::nanoseconds(show.show.Settings().motion == Motion::kSmooth ? kPreviewFrameNs : 40'000'000);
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

void PreviewPlayer::Run() {
  // The system's picture codecs are COM objects.
  ComApartment com;
  using Clock = std::chrono::steady_clock;
  // The show as last asked for; its frames are made only once it is played
  // or stepped, as preparing every picture of a large show takes a while.
  std::unique_ptr<PreviewRequest> show;
  std::unique_ptr<PreviewFrames> frames;
  Image rest;  // the first slide at rest, screen-sized, until the show is made
  Clock::time_point last = Clock::now();
  bool advancing = false;  // played at the last frame, so the time since then is the show's
  for (;;) {
    std::unique_ptr<PreviewRequest> request;
    int generation = 0;
    bool playing = false;
    int nexts = 0;
    std::optional<Size> pane;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto ready = [this] { return stopping_ || pending_ || next_asked_ > 0 || pane_changed_; };
      if (playing_ && frames) {
        // Counted from the last frame's time, so that making it does not slow the show's pace.
        wake_.wait_until(lock, last + FramePeriod(*show), ready);
      } else {
        // Stopped while a frame was made: on at once, to end on a slide at rest.
        wake_.wait(lock, [&] { return ready() || (playing_ && show) || advancing; });
      }
      if (stopping_) return;
      request = std::move(pending_);
      generation = load_generation_;
      playing = playing_;
      nexts = next_asked_;
      next_asked_ = 0;
      if (std::exchange(pane_changed_, false)) pane = pane_;
    }
    // The show's pictures as a build prepares them; false when a newer show
    // made them moot.
    const auto prepare = [&](size_t count, std::vector<std::vector<uint8_t>>& slides) {
      for (size_t i = 0; i < count; ++i) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (stopping_ || generation != load_generation_) return false;
        }
        slides.push_back(PreparedSlideBytes(show->show, (show->first + i) % show->slides));
      }
      return true;
    };
    if (pane && request) {
      request->pane = *pane;
    } else if (pane && show) {
      show->pane = *pane;
      if (frames) frame_(ScaleToPane(frames->Frame(), show->pane), "");
      else if (!rest.pixels.empty()) frame_(ScaleToPane(rest, show->pane), "");
    }
    try {
      if (request) {
        frames.reset();
        rest = Image{};
        show = std::move(request);
        // In show order the first slide at rest is the first picture's frame
        // at rest; at random any may come first, so the show is made whole.
        const ShowSettings settings = PreviewSettings(show->show.Settings());
        if (settings.order == 0 && show->slides > 0) {
          std::vector<std::vector<uint8_t>> first;
          if (!prepare(1, first)) continue;
          rest = RestFrame(first[0], settings, show->screen);
          frame_(ScaleToPane(rest, show->pane), "");
          continue;
        }
        nexts = 0;
      } else if (!show || (!playing && nexts == 0)) {
        // Stopped: never half of one slide and half of the next.
        if (advancing && frames && !frames->AtRest()) {
          frames->Next();
          last = Clock::now();
          frame_(ScaleToPane(frames->Frame(), show->pane), "");
        }
        advancing = false;
        continue;
      }
      const bool made_now = !frames;
      if (made_now) {
        std::vector<std::vector<uint8_t>> slides;
        if (!prepare(show->slides, slides)) continue;
        frames = std::make_unique<PreviewFrames>(slides, PreviewSettings(show->show.Settings()), show->screen);
        rest = Image{};
        frames->Next();  // the first slide at rest, as shown before
      }
      const Clock::time_point now = Clock::now();
      if (nexts > 0) {
        for (int i = 0; i < nexts; ++i) frames->Next();
        last = Clock::now();
      } else if (playing && !made_now && advancing) {
        // The show's time keeps the real time's pace: what a frame took to
        // make, and the part of a millisecond left over, count in the next.
        const auto step = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
        frames->Advance(int32_t(std::min<int64_t>(step.count(), INT32_MAX)));
        last += step;
      } else {
        last = now;  // played again: it goes on from where it was stopped
      }
      advancing = playing;
      frame_(ScaleToPane(frames->Frame(), show->pane), "");
    } catch (const std::exception& e) {
      frames.reset();
      show.reset();
      frame_(Image{}, e.what());
    }
  }
}

}  // namespace diascope
