// ExpandBlob output throughput against memcpy of the same size and against
// the one-byte-at-a-time expander, measured side by side in each iteration
// (same buffers, same moment) so the ratios hold on a busy machine.
// Counters: *_GBps are medians over the iterations; x_memcpy and x_bytewise
// are ExpandBlob's throughput divided by theirs (goals: >= 0.6 photo,
// >= 0.5 clipart and drawn, >= 1 against bytewise everywhere); best_x_* compare the
// fastest iterations instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "bench/expand_blob_bench_data.h"
#include "bench/expand_blob_bench_picture.h"
#include "payload/expand_blob.h"

namespace diascope::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDrawn = 4;  // not in AllRecords: the packer's coder is native only

const CodedRecord& Record(int kind, size_t size) {
  static std::map<std::pair<int, size_t>, CodedRecord> cache;
  auto it = cache.find({kind, size});
  if (it == cache.end()) {
    CodedRecord rec = kind == kDrawn ? FlatColourPicture(size) : AllRecords(size)[size_t(kind)];
    it = cache.emplace(std::make_pair(kind, size), std::move(rec)).first;
  }
  return it->second;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// On a shared machine most samples can be preempted; the fastest one shows
// the code's own speed.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_Expand(benchmark::State& state, int kind) {
  const CodedRecord& rec = Record(kind, size_t(state.range(0)));
  const size_t size = rec.expanded.size();
  std::vector<uint8_t> out(size), copy_src = rec.expanded;
  if (ExpandBlob(rec.coded.data(), rec.coded.size(), out.data(), size) != int64_t(size) || out != rec.expanded) {
    state.SkipWithError("ExpandBlob gave the wrong bytes");
    return;
  }
  std::vector<double> t_expand, t_memcpy, t_bytewise;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(ExpandBlob(rec.coded.data(), rec.coded.size(), out.data(), size));
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(out.data(), copy_src.data(), size);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(ExpandBytewise(rec.coded.data(), rec.coded.size(), out.data(), size));
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    t_expand.push_back(e);
    t_memcpy.push_back(std::chrono::duration<double>(t2 - t1).count());
    t_bytewise.push_back(std::chrono::duration<double>(t3 - t2).count());
    state.SetIterationTime(e);
  }
  const double gb = double(size) / 1e9;
  const double expand = gb / Median(t_expand), memcpy_rate = gb / Median(t_memcpy);
  const double bytewise = gb / Median(t_bytewise);
  state.counters["expand_GBps"] = expand;
  state.counters["memcpy_GBps"] = memcpy_rate;
  state.counters["bytewise_GBps"] = bytewise;
  state.counters["x_memcpy"] = expand / memcpy_rate;
  state.counters["x_bytewise"] = expand / bytewise;
  state.counters["best_x_memcpy"] = Fastest(t_memcpy) / Fastest(t_expand);
  state.counters["best_x_bytewise"] = Fastest(t_bytewise) / Fastest(t_expand);
  state.counters["coded_ratio"] = double(rec.coded.size()) / double(size);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Sizes(benchmark::internal::Benchmark* b) {
  // A cache-resident record and picture-sized ones.
  b->Arg(256 << 10)->Arg(4 << 20)->Arg(12 << 20)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_Expand, photo, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Expand, clipart, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Expand, runs, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Expand, dense, 3)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Expand, drawn, kDrawn)->Apply(Sizes);

}  // namespace
}  // namespace diascope::bench

BENCHMARK_MAIN();
