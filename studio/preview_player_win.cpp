#include "studio/preview_player_win.h"

#include <chrono>
#include <exception>
#include <stdexcept>

#include "platform/com_apartment_win.h"
#include "studio/preview_frames.h"
#include "tools/lib/file_bytes.h"

namespace diascope {

namespace {

// About 25 frames a second: smooth enough to judge a transition by.
constexpr auto kFramePeriod = std::chrono::milliseconds(40);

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
  std::unique_ptr<PreviewFrames> frames;
  Size pane{};
  Clock::time_point last = Clock::now();
  for (;;) {
    std::unique_ptr<PreviewRequest> request;
    int generation = 0;
    bool playing = false;
    int nexts = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto ready = [this] { return stopping_ || pending_ || next_asked_ > 0; };
      if (playing_ && frames) {
        wake_.wait_for(lock, kFramePeriod, ready);
      } else {
        wake_.wait(lock, [&] { return ready() || (playing_ && frames); });
      }
      if (stopping_) return;
      request = std::move(pending_);
      generation = load_generation_;
      playing = playing_;
      nexts = next_asked_;
      next_asked_ = 0;
    }
    try {
      if (request) {
        frames.reset();
        pane = request->pane;
        std::vector<std::vector<uint8_t>> slides;
        for (const PreviewSlide& slide : request->slides) {
          // A newer show makes this one moot.
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || generation != load_generation_) break;
          }
          try {
            slides.push_back(PreparePicture(ReadFileBytes(slide.path), slide.convert).bytes);
          } catch (const std::exception& e) {
            throw std::runtime_error(slide.path + ": " + e.what());
          }
        }
        if (slides.size() != request->slides.size()) continue;
        frames = std::make_unique<PreviewFrames>(slides, request->settings, request->screen);
        frames->Next();
        frame_(ScaleToPane(frames->Frame(), pane), "");
        last = Clock::now();
        continue;
      }
      if (!frames) continue;
      const Clock::time_point now = Clock::now();
      if (nexts > 0) {
        for (int i = 0; i < nexts; ++i) frames->Next();
      } else if (playing) {
        frames->Advance(int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
      }
      last = Clock::now();
      frame_(ScaleToPane(frames->Frame(), pane), "");
    } catch (const std::exception& e) {
      frames.reset();
      frame_(Image{}, e.what());
    }
  }
}

}  // namespace diascope
