// ExpandBlob in the Windows build, against the C runtime's memcpy of the same
// output size and the one-byte-at-a-time expander. Each repetition times the
// three side by side; the medians (and the fastest runs) give the ratios.
//   expand_blob_bench_win.exe [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/expand_blob_bench_data.h"
#include "payload/expand_blob.h"

namespace {

using Clock = std::chrono::steady_clock;
using diascope::bench::CodedRecord;

double Median(const std::vector<double>& samples) {
  std::vector<double> v = samples;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// On a shared machine most samples can be preempted; the fastest one shows
// the code's own speed, so both are printed.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

template <typename F>
double Time(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

bool Measure(const CodedRecord& rec, int repetitions) {
  const size_t size = rec.expanded.size();
  std::vector<uint8_t> out(size), copy_src = rec.expanded;
  if (diascope::ExpandBlob(rec.coded.data(), rec.coded.size(), out.data(), size) != int64_t(size) ||
      out != rec.expanded) {
    std::printf("%-8s %9zu  ExpandBlob gave the wrong bytes\n", rec.kind.c_str(), size);
    return false;
  }
  volatile int64_t sink = 0;
  std::vector<double> t_expand, t_memcpy, t_bytewise;
  for (int r = 0; r < repetitions; ++r) {
    t_expand.push_back(Time([&] { sink = sink + diascope::ExpandBlob(rec.coded.data(), rec.coded.size(), out.data(), size); }));
    t_memcpy.push_back(Time([&] {
      std::memcpy(out.data(), copy_src.data(), size);
      sink = sink + out[size / 2];
    }));
    t_bytewise.push_back(Time([&] {
      sink = sink + diascope::bench::ExpandBytewise(rec.coded.data(), rec.coded.size(), out.data(), size);
    }));
  }
  const double gb = double(size) / 1e9;
  for (double (*pick)(const std::vector<double>&) : {Median, Fastest}) {
    const double expand = gb / pick(t_expand), memcpy_rate = gb / pick(t_memcpy);
    const double bytewise = gb / pick(t_bytewise);
    std::printf("%-8s %9zu %-7s expand %6.2f GB/s  memcpy %6.2f GB/s  bytewise %6.2f GB/s  x_memcpy %5.2f  x_bytewise %5.2f\n",
                rec.kind.c_str(), size, pick == Median ? "median" : "fastest", expand, memcpy_rate, bytewise,
                expand / memcpy_rate, expand / bytewise);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  bool ok = true;
  for (size_t size : {size_t(256) << 10, size_t(4) << 20, size_t(12) << 20}) {
    const int reps = size > (size_t(1) << 20) ? std::max(5, repetitions / 4) : repetitions;
    for (const CodedRecord& rec : diascope::bench::AllRecords(size)) ok = Measure(rec, reps) && ok;
  }
  return ok ? 0 : 1;
}
