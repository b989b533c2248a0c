// Native decode of one 12-megapixel q90 JPEG: the reference the Windows build's
// decode is compared with (bench/jpeg_ratio.sh).
#include <benchmark/benchmark.h>

#include "bench/jpeg_photo.h"
#include "platform/jpeg_decoder.h"

namespace {

void BM_DecodeJpeg(benchmark::State& state) {
  static const std::vector<uint8_t> file = diascope::bench::BenchPhoto();
  for (auto _ : state) {
    diascope::Image image = diascope::DecodeJpeg(file.data(), file.size());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  const diascope::JpegInfo info = diascope::ReadJpegHeader(file.data(), file.size());
  state.counters["megapixels"] = double(info.width) * info.height / 1e6;
  state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
