#pragma once
// What the show's timing benchmarks measure with: a canvas that draws nothing
// and notes when slides come in and go, the median gap between slides, and
// the process's CPU time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/canvas.h"

namespace diascope::bench {

using SteadyClock = std::chrono::steady_clock;

inline double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Draws nothing; remembers when each slide came in and when the window or a
// slide was filled.
class TimingCanvas : public Canvas {
 public:
  struct Event {
    bool in;
    SteadyClock::time_point at;
  };
  explicit TimingCanvas(Size size) : size_(size) {}
  Size ClientSize() const override { return size_; }
  void FillRect(const Rect&, Color) override { Add(false); }
  void StretchDraw(const Picture&, const Rect&, const Rect&) override { Add(true); }
  void PutFrame(const Image&, int32_t, int32_t, const Rect&) override { Add(true); }
  void SelectPalette(const std::vector<PaletteEntry>&) override {}

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  size_t SlidesIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(events_.begin(), events_.end(), [](const Event& e) { return e.in; }));
  }

 private:
  void Add(bool in) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({in, SteadyClock::now()});
  }
  Size size_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// From each slide's way out to the next slide's first drawn step, less the
// fixed 100 ms after each slide; the first slide (after the window's clear)
// does not count. -1 when no slide followed another.
inline double MedianGapMs(const std::vector<TimingCanvas::Event>& events) {
  std::vector<double> gaps;
  bool first = true;
  for (size_t i = 1; i < events.size(); ++i) {
    if (!events[i].in || events[i - 1].in) continue;
    if (!first) gaps.push_back(Seconds(events[i].at - events[i - 1].at) * 1000 - 100);
    first = false;
  }
  if (gaps.empty()) return -1;
  std::sort(gaps.begin(), gaps.end());
  return gaps[gaps.size() / 2];
}

}  // namespace diascope::bench
