// The slide show's timing with 12-megapixel JPEG slides, measured side by side
// in one run on the real animation thread (native, real sleeps):
//   gap     from a slide's way out to the next slide's first drawn step, less
//           the fixed 100 ms after each slide, when the next slide is decoded
//           at its turn (no sustain, so nothing is decoded ahead) against when
//           it was decoded ahead during a 2 s sustain
//   decode  time and decoded bytes of one slide for the 160 x 120 preview and
//           for a 1920 x 1080 screen in Scale to Fit, against a full decode
//   idle    CPU seconds the process uses over a sustain, once the decode ahead
//           is done, and the decode ahead's own CPU time apart; beside it, in
//           the same process with the same slides in memory, a bare thread
//           that only sleeps in the same 250 ms slices: what the show uses
//           beyond its flag checks is the difference. (A wake-up's cost grows
//           with the process's memory on some virtual machines.)
//   show_timing_bench [SUSTAIN_SECONDS]   (default 60)
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/jpeg_photo.h"
#include "bench/show_timing.h"
#include "platform/canvas.h"
#include "platform/picture.h"
#include "platform/std_threading.h"
#include "saver/animation_engine.h"
#include "saver/slide_placement.h"
#include "settings/show_options.h"

namespace {

using namespace diascope;
using Clock = bench::SteadyClock;
using bench::MedianGapMs;
using bench::ProcessCpuSeconds;
using bench::Seconds;
using bench::TimingCanvas;

class BenchSource : public SlideShowSource {
 public:
  BenchSource(const std::vector<uint8_t>& file, int count, Size screen) : screen_(screen) {
    for (int i = 0; i < count; ++i) slides_.push_back(LoadJpegPicture(file.data(), file.size()));
  }
  int32_t SlideCount() const override { return int32_t(slides_.size()); }
  Picture& Slide(int32_t number) const override { return *slides_.at(size_t(number - 1)); }
  ShowSettings Settings() const override { return settings; }
  Size ScreenSize() const override { return screen_; }
  bool FullScreen() const override { return true; }

  ShowSettings settings;

 private:
  Size screen_;
  std::vector<std::unique_ptr<Picture>> slides_;
};

// Runs a show until `changes` slides have followed one another, or for `run`
// when given; returns the canvas's events.
std::vector<TimingCanvas::Event> PlayShow(BenchSource& source, int changes,
                                          std::chrono::milliseconds run = std::chrono::milliseconds(0)) {
  TimingCanvas canvas(Size{1920, 1080});
  StdThreadLauncher threads;
  StdSleeper sleeper;
  SystemClock clock;
  AnimationEngine engine(canvas, source, threads, sleeper, clock);
  engine.StartAnimation();
  if (run.count()) {
    // One sleep: polling here would be counted with the show's own CPU time.
    std::this_thread::sleep_for(run);
  } else {
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    while (Clock::now() < deadline) {
      const std::vector<TimingCanvas::Event> events = canvas.Events();
      if (std::count_if(events.begin(), events.end(), [](auto& e) { return e.in; }) > changes) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  engine.StopAnimation();
  engine.WaitUntilThreadEnded();
  return canvas.Events();
}

struct DecodeCost {
  double seconds;
  size_t bytes;
};

DecodeCost Decode(const std::vector<uint8_t>& file, const Rect& drawn, int rounds) {
  std::vector<double> times;
  size_t bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    const std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
    DecodeControl control;
    control.min_width = drawn.right - drawn.left;
    control.min_height = drawn.bottom - drawn.top;
    const auto began = Clock::now();
    picture->Decode(control);
    times.push_back(Seconds(Clock::now() - began));
    bytes = picture->Pixels().pixels.size() * sizeof(uint32_t);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], bytes};
}

class NoRandom : public RandomSource {
 public:
  int32_t Below(int32_t) override { return 0; }
};

}  // namespace

int main(int argc, char** argv) {
  const int sustain = argc > 1 ? std::max(3, std::atoi(argv[1])) : 60;
  const std::vector<uint8_t> file = bench::MakePhotoLikeJpeg(4000, 3000, 90);
  std::printf("slides: 4000 x 3000 JPEG, %zu bytes, on a 1920 x 1080 screen\n", file.size());

  // Four slides, so that each one is released and decoded again every round.
  BenchSource at_turn(file, 4, Size{1920, 1080});
  at_turn.settings.effect = kEffectCut;
  at_turn.settings.sustain_seconds = 0;
  const double before = MedianGapMs(PlayShow(at_turn, 8));
  BenchSource ahead(file, 4, Size{1920, 1080});
  ahead.settings.effect = kEffectCut;
  ahead.settings.sustain_seconds = 2;
  const double after = MedianGapMs(PlayShow(ahead, 8));
  std::printf("gap between slides, median of 8 (ms):  decoded at its turn %.1f   decoded ahead %.1f   "
              "ratio %.3f (goal: under 5 ms)\n", before, after, after / before);

  NoRandom no_random;
  const Rect full{0, 0, 4000, 3000};
  const Rect preview = SlideGeometry(4000, 3000, 1920, 1080, 160, 120, kScaleToFit, no_random);
  const Rect fit = SlideGeometry(4000, 3000, 1920, 1080, 1920, 1080, kScaleToFit, no_random);
  const DecodeCost whole = Decode(file, full, 5);
  for (const auto& [name, drawn] : {std::pair{"preview 160 x 120", preview}, std::pair{"Scale to Fit 1920 x 1080", fit}}) {
    const DecodeCost cost = Decode(file, drawn, 5);
    std::printf("decode for %s (drawn %d x %d): %.1f ms, %.1f MB; full %.1f ms, %.1f MB; "
                "time ratio %.3f, memory ratio %.3f\n",
                name, drawn.right - drawn.left, drawn.bottom - drawn.top, cost.seconds * 1000, cost.bytes / 1e6,
                whole.seconds * 1000, whole.bytes / 1e6, cost.seconds / whole.seconds, double(cost.bytes) / whole.bytes);
  }

  // One slide in, the next decoded ahead, then nothing but the sustain's waits.
  BenchSource idle(file, 2, Size{1920, 1080});
  idle.settings.effect = kEffectCut;
  idle.settings.sustain_seconds = sustain + 3;
  const double cpu_start = ProcessCpuSeconds();
  std::atomic<double> cpu_after_decode{0};
  std::atomic<double> cpu_end{0};
  std::thread meter([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the first decode and the one ahead
    cpu_after_decode = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(sustain));
    cpu_end = ProcessCpuSeconds();
  });
  PlayShow(idle, 0, std::chrono::seconds(sustain + 2) + std::chrono::milliseconds(500));
  meter.join();
  const double show_cpu = cpu_end - cpu_after_decode;
  // The show's slides stay decoded in `idle` while the bare thread sleeps.
  const double bare_start = ProcessCpuSeconds();
  std::thread bare([&] {
    for (int slice = 0; slice < sustain * 1000 / kAnimatorSliceMs; ++slice) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kAnimatorSliceMs));
    }
  });
  bare.join();
  const double bare_cpu = ProcessCpuSeconds() - bare_start;
  std::printf("CPU over %d s of sustain: %.4f s; a bare thread's %d sleeps of %d ms: %.4f s; the show beyond "
              "its flag checks: %.4f s (goal: under 0.05 s); the two decodes before it: %.3f s\n",
              sustain, show_cpu, sustain * 1000 / kAnimatorSliceMs, kAnimatorSliceMs, bare_cpu, show_cpu - bare_cpu,
              cpu_after_decode - cpu_start);
  return 0;
}
