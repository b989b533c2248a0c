// Cost of one effect step on the software canvas: a wipe strip or a tile drawn
// clipped from the stretched picture, against stretching the whole picture.
#include <benchmark/benchmark.h>

#include "platform/software_canvas.h"
#include "saver/transition_effects.h"
#include "tests/support/fake_picture.h"

namespace diascope {
namespace {

const Rect kScreen{0, 0, 1920, 1080};

const test::FakePicture& Photo() {
  static const test::FakePicture photo(4000, 3000);  // 12 megapixels
  return photo;
}

void FullStretch(benchmark::State& state) {
  SoftwareCanvas canvas(1920, 1080);
  for (auto _ : state) {
    canvas.StretchDraw(Photo(), kScreen, kScreen);
    benchmark::DoNotOptimize(canvas.Pixels().pixels.data());
  }
}
BENCHMARK(FullStretch)->Unit(benchmark::kMillisecond);

// One of the 15 strips of a 2-second wipe.
void WipeStrip(benchmark::State& state) {
  SoftwareCanvas canvas(1920, 1080);
  const Rect strip{896, 0, 1024, 1080};
  for (auto _ : state) {
    ClipStretchDraw(canvas, kScreen, strip, Photo());
    benchmark::DoNotOptimize(canvas.Pixels().pixels.data());
  }
}
BENCHMARK(WipeStrip)->Unit(benchmark::kMillisecond);

// One of the 9 tiles of a 2-second tile effect.
void Tile(benchmark::State& state) {
  SoftwareCanvas canvas(1920, 1080);
  const Rect tile{640, 360, 1280, 720};
  for (auto _ : state) {
    ClipStretchDraw(canvas, kScreen, tile, Photo());
    benchmark::DoNotOptimize(canvas.Pixels().pixels.data());
  }
}
BENCHMARK(Tile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace diascope

BENCHMARK_MAIN();
