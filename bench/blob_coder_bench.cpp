// The packer's coder on picture-sized records (12 MB, a large 24-bit BMP):
// shows that the optimal parse takes seconds, not minutes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/expand_blob_bench_data.h"
#include "tools/lib/blob_coder.h"

namespace diascope::bench {
namespace {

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

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(12 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Encode, photo, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Encode, clipart, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Encode, runs, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Encode, text, 3)->Apply(Sizes);

}  // namespace
}  // namespace diascope::bench

BENCHMARK_MAIN();
