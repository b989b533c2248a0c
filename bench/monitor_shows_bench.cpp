// Two 3840 x 2160 monitors each running a show of their own (the "each" mode)
// with 12-megapixel JPEG slides, on the real animation threads (native, real
// sleeps), measured side by side in one run:
//   memory  the peak resident size above what the process held before the
//           slides were loaded, against the payload plus five decoded frames
//           of a monitor's size (each show's current and next slide, and one
//           being made)
//   gap     on each monitor, from a slide's way out to the next slide's first
//           drawn step, less the fixed 100 ms after each slide, with the next
//           slide decoded ahead during a 2 s sustain
//   CPU     the process's CPU seconds over a sustain, once the decodes ahead
//           are done, for the two shows against one show on one monitor
//   monitor_shows_bench [SUSTAIN_SECONDS]   (default 60)
#include <sys/resource.h>

#include <algorithm>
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
#include "saver/monitor_slide_source.h"
#include "saver/shared_frames.h"
#include "settings/show_options.h"

namespace {

using namespace diascope;
using bench::MedianGapMs;
using bench::ProcessCpuSeconds;
using bench::TimingCanvas;

constexpr Size kMonitor{3840, 2160};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class BenchSource : public SlideShowSource {
 public:
  BenchSource(const std::vector<uint8_t>& file, int count, int32_t sustain) {
    settings_.effect = kEffectCut;
    settings_.scaling = kScaleToFit;
    settings_.placement = Placement::kWhole;
    settings_.sustain_seconds = sustain;
    for (int i = 0; i < count; ++i) slides_.push_back(LoadJpegPicture(file.data(), file.size()));
  }
  int32_t SlideCount() const override { return int32_t(slides_.size()); }
  Picture& Slide(int32_t number) const override { return *slides_.at(size_t(number - 1)); }
  ShowSettings Settings() const override { return settings_; }
  Size ScreenSize() const override { return kMonitor; }
  bool FullScreen() const override { return true; }

 private:
  ShowSettings settings_;
  std::vector<std::unique_ptr<Picture>> slides_;
};

// `monitors` shows of their own over `base`, as the saver runs them.
class Shows {
 public:
  Shows(const SlideShowSource& base, int monitors) {
    for (int k = 0; k < monitors; ++k) {
      // Draws nothing: a monitor's pixels are not the process's memory.
      canvases_.push_back(std::make_unique<TimingCanvas>(kMonitor));
      sources_.push_back(std::make_unique<MonitorSlideSource>(base, kMonitor, frames_));
      engines_.push_back(std::make_unique<AnimationEngine>(*canvases_.back(), *sources_.back(), threads_, sleeper_,
                                                           clock_, ShowRole{k, nullptr}));
    }
    for (auto& engine : engines_) engine->StartAnimation();
  }
  ~Shows() {
    StopSemaphore = 1;
    for (auto& engine : engines_) engine->StopAnimation();
    for (auto& engine : engines_) engine->WaitUntilThreadEnded();
  }
  const std::vector<std::unique_ptr<TimingCanvas>>& Canvases() const { return canvases_; }

 private:
  StdThreadLauncher threads_;
  StdSleeper sleeper_;
  SystemClock clock_;
  SharedFrames frames_;
  std::vector<std::unique_ptr<TimingCanvas>> canvases_;
  std::vector<std::unique_ptr<MonitorSlideSource>> sources_;
  std::vector<std::unique_ptr<AnimationEngine>> engines_;
};

// CPU seconds over `sustain` seconds of the shows' sustain, after the first
// decodes and the ones ahead.
double SustainCpu(const std::vector<uint8_t>& file, int monitors, int sustain) {
  BenchSource source(file, 3, sustain + 5);
  Shows shows(source, monitors);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double began = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(sustain));
  return ProcessCpuSeconds() - began;
}

}  // namespace

int main(int argc, char** argv) {
  const int sustain = argc > 1 ? std::max(3, std::atoi(argv[1])) : 60;
  const std::vector<uint8_t> file = bench::MakePhotoLikeJpeg(4000, 3000, 90);
  std::printf("slides: 4000 x 3000 JPEG, %zu bytes; two 3840 x 2160 monitors, each its own show\n", file.size());

  {
    const int count = 6;
    const double baseline = PeakRssMb();
    BenchSource source(file, count, 2);
    const double payload_mb = double(file.size()) * count / (1024.0 * 1024.0);
    const double frame_mb = double(kMonitor.width) * kMonitor.height * 4 / (1024.0 * 1024.0);
    std::vector<double> gaps;
    {
      Shows shows(source, 2);
      const auto deadline = bench::SteadyClock::now() + std::chrono::minutes(5);
      while (bench::SteadyClock::now() < deadline) {
        const auto& c = shows.Canvases();
        if (std::all_of(c.begin(), c.end(), [](const auto& canvas) { return canvas->SlidesIn() > 8; })) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      for (const auto& canvas : shows.Canvases()) gaps.push_back(MedianGapMs(canvas->Events()));
    }
    const double peak = PeakRssMb() - baseline;
    std::printf("peak memory above the start: %.1f MB; payload %.1f MB + 5 frames of %.1f MB = %.1f MB; "
                "ratio %.3f (goal: at most 1)\n",
                peak, payload_mb, frame_mb, payload_mb + 5 * frame_mb, peak / (payload_mb + 5 * frame_mb));
    std::printf("gap between slides, median of 8, decoded ahead (ms): monitor 1 %.1f   monitor 2 %.1f "
                "(goal: under 5 ms)\n", gaps[0], gaps[1]);
  }

  const double one = SustainCpu(file, 1, sustain);
  const double two = SustainCpu(file, 2, sustain);
  std::printf("CPU over %d s of sustain: one monitor %.4f s   two monitors %.4f s   ratio %.2f (goal: at most 2)\n",
              sustain, one, two, one > 0 ? two / one : 0.0);
  return 0;
}
