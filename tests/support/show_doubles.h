#pragma once
// Test doubles for the slide show: a canvas that logs its calls over a software
// canvas, a sleeper that runs on a virtual clock with scripted actions, scripted
// random numbers, and a fixed slide source.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/software_canvas.h"
#include "platform/text_raster.h"
#include "platform/threading.h"
#include "saver/animator_core.h"
#include "saver/slide_show_source.h"
#include "tests/support/fake_picture.h"

namespace diascope::test {

constexpr Color kBackground = 0x123456;

struct CanvasOp {
  enum Kind { kFill, kDraw, kPalette, kFrame } kind;
  Rect rect;  // fill rect or draw destination
  Rect clip;  // draws only
  const Picture* picture = nullptr;
  Color color = 0;
  int64_t time = 0;  // virtual time of the sleeper, when one is attached
};

class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(int32_t width, int32_t height, const std::atomic<int64_t>* clock = nullptr)
      : pixels(width, height, kBackground), clock_(clock) {}

  Size ClientSize() const override { return pixels.ClientSize(); }
  void FillRect(const Rect& rect, Color color) override {
    pixels.FillRect(rect, color);
    Add(CanvasOp{CanvasOp::kFill, rect, {}, nullptr, color, Now()});
  }
  void StretchDraw(const Picture& picture, const Rect& dest, const Rect& clip) override {
    pixels.StretchDraw(picture, dest, clip);
    Add(CanvasOp{CanvasOp::kDraw, dest, clip, &picture, 0, Now()});
  }
  void PutFrame(const Image& frame, int32_t x, int32_t y, const Rect& clip) override {
    pixels.PutFrame(frame, x, y, clip);
    Add(CanvasOp{CanvasOp::kFrame, Rect{x, y, x + frame.width, y + frame.height}, clip, nullptr, 0, Now()});
  }
  void SelectPalette(const std::vector<PaletteEntry>& palette) override {
    pixels.SelectPalette(palette);
    Add(CanvasOp{CanvasOp::kPalette, {}, {}, nullptr, 0, Now()});
  }

  std::vector<CanvasOp> Ops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_;
  }
  size_t OpCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ops_.size();
  }
  size_t DrawCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const CanvasOp& op : ops_) n += op.kind == CanvasOp::kDraw;
    return n;
  }

  SoftwareCanvas pixels;

 private:
  int64_t Now() const { return clock_ ? clock_->load() : 0; }
  void Add(const CanvasOp& op) {
    std::lock_guard<std::mutex> lock(mutex_);
    ops_.push_back(op);
  }

  const std::atomic<int64_t>* clock_;
  mutable std::mutex mutex_;
  std::vector<CanvasOp> ops_;
};

// Sleeps take no real time: each advances a virtual clock. before_sleep runs at
// the start of every sleep with the virtual time, on the sleeping thread.
class ScriptedSleeper : public Sleeper {
 public:
  struct Slept {
    int32_t ms;
    int64_t at;
  };

  void Sleep(int32_t ms) override {
    if (before_sleep) before_sleep(now.load(), ms);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slept_.push_back({ms, now.load()});
    }
    now += ms;
    // A runaway show in a failing test still ends.
    if (now.load() > limit_ms) StopSemaphore = 1;
  }
  int64_t NowMs() override { return now.load(); }

  std::vector<Slept> Sleeps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slept_;
  }
  std::vector<int32_t> Durations() const {
    std::vector<int32_t> out;
    for (const Slept& s : Sleeps()) out.push_back(s.ms);
    return out;
  }

  std::atomic<int64_t> now{0};
  int64_t limit_ms = 24 * 3600 * 1000;
  std::function<void(int64_t now, int32_t ms)> before_sleep;

 private:
  mutable std::mutex mutex_;
  std::vector<Slept> slept_;
};

// Hands out the queued values in turn (0 once they run out) and notes each n.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<int32_t> values = {}) : values_(std::move(values)) {}
  int32_t Below(int32_t n) override {
    asked.push_back(n);
    if (values_.empty()) return 0;
    const int32_t v = values_.front();
    values_.pop_front();
    return v;
  }
  std::vector<int32_t> asked;

 private:
  std::deque<int32_t> values_;
};

class FixedClock : public Clock {
 public:
  uint64_t TimeOfDayMs() override { return 123456789; }
};

class FakeSource : public SlideShowSource {
 public:
  int32_t SlideCount() const override { return int32_t(slides.size()); }
  Picture& Slide(int32_t number) const override { return *slides.at(size_t(number - 1)); }
  ShowSettings Settings() const override { return settings; }
  Size ScreenSize() const override { return screen; }
  bool FullScreen() const override { return full_screen; }
  SlideCaptions* Captions() const override { return captions; }
  ScreenClock* OnScreenClock() const override { return clock; }

  int32_t IndexOf(const Picture* picture) const {
    for (size_t i = 0; i < slides.size(); ++i)
      if (slides[i].get() == picture) return int32_t(i + 1);
    return 0;
  }

  std::vector<std::unique_ptr<FakePicture>> slides;
  ShowSettings settings;
  Size screen{800, 600};
  bool full_screen = true;
  SlideCaptions* captions = nullptr;
  ScreenClock* clock = nullptr;
};

// Text as a solid box of full coverage, half a line wide per character, cut
// to the width allowed.
class BoxTextRaster : public TextRaster {
 public:
  TextMask Draw(const std::string& text, int32_t pixel_height, int32_t max_width) override {
    ++draws;
    TextMask mask;
    mask.width = std::min(int32_t(text.size()) * (pixel_height / 2), max_width);
    mask.height = pixel_height;
    mask.coverage.assign(size_t(std::max(mask.width, 0)) * size_t(mask.height), 255);
    return mask;
  }
  std::atomic<int> draws{0};
};

// Clears both flags around each test: they are process-wide.
struct FlagGuard {
  FlagGuard() { StopSemaphore = 0; PauseSemaphore = 0; }
  ~FlagGuard() { StopSemaphore = 0; PauseSemaphore = 0; }
};

}  // namespace diascope::test
