// Composing one smooth-motion frame on the processor (a cross-fade, a slide,
// pan and zoom, and the cross-fade between two pan and zoom slides), against
// copying a frame of the same size with memcpy, side by side in each iteration.
// Counters (medians): compose_ms, the frame as the show composes it (in two
// bands on two threads); one_band_ms, on one thread, which is the processor
// time a frame costs; memcpy_ms; x_memcpy and one_band_x_memcpy, how many
// frame copies a composed frame costs. The cross-fade with a caption and the
// clock composes a frame from slides without a caption and no clock, and one
// from captioned slides with the clock over it, side by side
// (caption_clock_frame_ms, the difference a frame); make_caption_ms is what
// the show spends once per slide on a caption (a copy of the slide with its
// plate and text; the text itself from a stand-in for the system's font).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "saver/frame_compositor.h"
#include "saver/pan_and_zoom.h"
#include "saver/screen_clock.h"
#include "saver/slide_captions.h"
#include "saver/smooth_effects.h"
#include "settings/show_options.h"

namespace diascope {
namespace {

using Clock = std::chrono::steady_clock;

Image Pixels(Size size, uint32_t seed) {
  Image image{size.width, size.height, std::vector<uint32_t>(size_t(size.width) * size_t(size.height))};
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint32_t(i * 2654435761u + seed) & 0xFFFFFF;
  return image;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// kPanZoomFade: the cross-fade between two Pan and Zoom slides, both scaled.
enum Motion { kCrossFade, kSlide, kPanZoom, kPanZoomFade };

void BM_Frame(benchmark::State& state, Motion motion) {
  const Size screen{int32_t(state.range(0)), int32_t(state.range(1))};
  const Rect whole{0, 0, screen.width, screen.height};
  const bool pans = motion == kPanZoom || motion == kPanZoomFade;
  const Size prepared = pans ? PanZoomPreparedSize(screen) : screen;
  const Image current = Pixels(prepared, 1);
  const Image next = Pixels(prepared, 2);
  FrameDescription description;
  if (motion == kPanZoom) {
    description = DescribePanZoomSustain(whole, ChoosePanZoom(screen, 3), 0.5, 0);
  } else if (motion == kPanZoomFade) {
    TransitionScene scene;
    scene.effect = kEffectPanAndZoom;
    scene.current = SlideView{whole, PanZoomView(ChoosePanZoom(screen, 3), 1)};
    scene.next = SlideView{whole, PanZoomView(ChoosePanZoom(screen, 4), 0)};
    description = DescribeTransition(scene, 0.5);
  } else {
    TransitionScene scene;
    scene.effect = motion == kCrossFade ? kEffectCrossFade : kEffectSlideLeftRight;
    scene.current = scene.next = SlideView{whole, WholePicture(prepared)};
    description = DescribeTransition(scene, 0.5);
  }
  Image frame{screen.width, screen.height, std::vector<uint32_t>(size_t(screen.width) * size_t(screen.height))};
  std::vector<uint32_t> copy(frame.pixels.size());
  FrameCompositor two_bands;
  FrameCompositor one_band(INT64_MAX);
  std::vector<double> t_compose, t_one, t_memcpy;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    two_bands.Compose(description, &current, &next, frame);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(copy.data(), frame.pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    one_band.Compose(description, &current, &next, frame);
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    t_compose.push_back(std::chrono::duration<double>(t1 - t0).count());
    t_memcpy.push_back(std::chrono::duration<double>(t2 - t1).count());
    t_one.push_back(std::chrono::duration<double>(t3 - t2).count());
    state.SetIterationTime(t_compose.back());
  }
  state.counters["compose_ms"] = Median(t_compose) * 1e3;
  state.counters["one_band_ms"] = Median(t_one) * 1e3;
  state.counters["memcpy_ms"] = Median(t_memcpy) * 1e3;
  state.counters["x_memcpy"] = Median(t_compose) / Median(t_memcpy);
  state.counters["one_band_x_memcpy"] = Median(t_one) / Median(t_memcpy);
}

// Text as a solid box, half a line wide per character, for the system's font.
class BoxText : public TextRaster {
 public:
  TextMask Draw(const std::string& text, int32_t height, int32_t max_width) override {
    const int32_t width = std::min(int32_t(text.size()) * height / 2, max_width);
    return TextMask{width, height, std::vector<uint8_t>(size_t(width) * size_t(height), 255)};
  }
};

void BM_CaptionAndClockCrossFade(benchmark::State& state) {
  const Size screen{int32_t(state.range(0)), int32_t(state.range(1))};
  const Rect whole{0, 0, screen.width, screen.height};
  const auto current = std::make_shared<const Image>(Pixels(screen, 1));
  const auto next = std::make_shared<const Image>(Pixels(screen, 2));
  BoxText text;
  TransitionScene scene;
  scene.effect = kEffectCrossFade;
  scene.current = scene.next = SlideView{whole, WholePicture(screen)};
  const FrameDescription description = DescribeTransition(scene, 0.5);
  ScreenClock clock([] { return int64_t{1000}; }, [](int64_t) { return std::string("12:34"); }, text, screen, 96,
                    CaptionCorner::kTopRight);
  clock.Look();
  FrameDescription with_clock = description;
  clock.AddTo(with_clock);
  Image frame{screen.width, screen.height, std::vector<uint32_t>(size_t(screen.width) * size_t(screen.height))};
  FrameCompositor compositor;
  std::vector<double> t_plain, t_captioned, t_make;
  for (auto _ : state) {
    // A new SlideCaptions each time, so that the caption is made, not reused.
    SlideCaptions captions({"The harbour at dawn, 12 May 2024", "Pier"}, CaptionCorner::kBottomRight, text,
                           screen.height, 96);
    const auto t0 = Clock::now();
    const auto captioned_current = captions.Captioned(1, current, whole);
    const auto captioned_next = captions.Captioned(2, next, whole);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    compositor.Compose(description, current.get(), next.get(), frame);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    compositor.Compose(with_clock, captioned_current.get(), captioned_next.get(), frame);
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    t_make.push_back(std::chrono::duration<double>(t1 - t0).count() / 2);
    t_plain.push_back(std::chrono::duration<double>(t2 - t1).count());
    t_captioned.push_back(std::chrono::duration<double>(t3 - t2).count());
    state.SetIterationTime(t_captioned.back());
  }
  state.counters["plain_ms"] = Median(t_plain) * 1e3;
  state.counters["captioned_ms"] = Median(t_captioned) * 1e3;
  state.counters["caption_clock_frame_ms"] = (Median(t_captioned) - Median(t_plain)) * 1e3;
  state.counters["make_caption_ms"] = Median(t_make) * 1e3;
}

void Screens(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({3840, 2160})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Frame, cross_fade, kCrossFade)->Apply(Screens);
BENCHMARK_CAPTURE(BM_Frame, slide, kSlide)->Apply(Screens);
BENCHMARK_CAPTURE(BM_Frame, pan_and_zoom, kPanZoom)->Apply(Screens);
BENCHMARK_CAPTURE(BM_Frame, pan_and_zoom_fade, kPanZoomFade)->Apply(Screens);
BENCHMARK(BM_CaptionAndClockCrossFade)->Apply(Screens);

}  // namespace
}  // namespace diascope

BENCHMARK_MAIN();
