// The packer's coder on picture-sized records (12 MB, a large 24-bit BMP):
// shows that the optimal parse takes seconds, not minutes. And a photo's JPEG
// (2880 x 2160, as --fit 3840x2160 makes them), which never codes shorter:
// the full search against the quick look that tells so.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench/expand_blob_bench_data.h"
#include "tools/lib/blob_coder.h"

namespace diascope::bench {
namespace {

// Times the blob encoder on generated input and reports how small the result gets. BM_Encode takes
// records built from fixed seeds, so runs are comparable, while BM_Photo feeds one synthetic JPEG
// to either the full encoder or the one that may give up early. Input is made before the timed
// loop, and both rates count input bytes, not coded ones.
std::vector<uint8_t> Data(int kind, size_t size) {
  if (kind == 3) {  // text-like: many short, scattered repeats
    std::mt19937 rng(9);
    const char* words[] = {"slide ", "show ", "picture ", "the ", "a ", "screen ", "saver\r\n", "of "};
    std::vector<uint8_t> out;
    while (out.size() < size) for (const char* w = words[rng() % 8]; *w; ++w) out.push_back(uint8_t(*w));
    return out;
  }
  return AllRecords(size)[size_t(kind)].expanded;
}

void BM_Encode(benchmark::State& state, int kind) {
  const std::vector<uint8_t> data = Data(kind, size_t(state.range(0)));
  size_t coded = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> out = EncodeBlob(data.data(), data.size());
    coded = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["coded_ratio"] = double(coded) / double(data.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// Smooth colours with fine noise, as a camera gives, at quality 90.
std::vector<uint8_t> PhotoJpeg() {
  constexpr int kWidth = 2880, kHeight = 2160;
  std::mt19937 rng(4);
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double wave = std::sin(x * (0.003 + 0.001 * c) + y * 0.002 * (c + 1)) * 90 + 128;
        // The noise is -12 to 12 and the wave spans 38 to 218, so values stay within 26 to 230 and
        // the cast to a byte can't wrap.
        rgb[(size_t(y) * kWidth + x) * 3 + c] = uint8_t(std::clamp(wave + int(rng() % 25) - 12, 0.0, 255.0));
      }
    }
  }
  std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // A pitch of 0 means tightly packed rows. With out null the library allocates the buffer itself,
  // so it must go back through tjFree, after the copy below.
  if (tjCompress2(handle.get(), rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_444, 90, 0) != 0) {
    throw std::runtime_error(tjGetErrorStr2(handle.get()));
  }
  std::vector<uint8_t> jpeg(out, out + size);
  tjFree(out);
  return jpeg;
}

void BM_Photo(benchmark::State& state, bool quick) {
  // Static, so both captures code the same bytes and the JPEG is made once.
  static const std::vector<uint8_t> data = PhotoJpeg();
  size_t coded = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> out =
        quick ? EncodeBlobIfShorter(data.data(), data.size()) : EncodeBlob(data.data(), data.size());
    // An empty result or too small a saving counts as storing the input unchanged, which gives a
    // stored_ratio of exactly 1.
    coded = !out.empty() && ShouldStoreCoded(out.size(), data.size()) ? out.size() : data.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["stored_ratio"] = double(coded) / double(data.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK_CAPTURE(BM_Photo, jpeg_full_search, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Photo, jpeg_if_shorter, true)->Unit(benchmark::kMillisecond);

void Sizes(benchmark::internal::Benchmark* b) {
  // 12 << 20 is 12,582,912 bytes. One iteration is enough, since a single encode can take seconds.
  b->Arg(12 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Encode, photo, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Encode, clipart, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Encode, runs, 2)->Apply(Sizes);
// Kind 3 gets the word text from Data, not the dense record that AllRecords holds at index 3.
BENCHMARK_CAPTURE(BM_Encode, text, 3)->Apply(Sizes);

}  // namespace
}  // namespace diascope::bench

BENCHMARK_MAIN();
