// The Windows build's decode of the same JPEG as bench/jpeg_decode_bench.cpp, run
// under wine:  jpeg_decode_bench_win [FILE] [RUNS]
// Prints each of RUNS decodes, their median and the fastest, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/jpeg_photo.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"

int main(int argc, char** argv) {
  const std::vector<uint8_t> file =
      argc > 1 ? diascope::bench::ReadWholeFile(argv[1]) : diascope::bench::MakePhotoLikeJpeg(4000, 3000, 90);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  try {
    diascope::DecodeJpeg(file.data(), file.size());  // warm-up: page faults, caches
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const diascope::Image image = diascope::DecodeJpeg(file.data(), file.size());
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (image.pixels.empty()) return 1;
    }
    std::printf("runs_ms");
    for (double m : ms) std::printf(" %.2f", m);
    std::sort(ms.begin(), ms.end());
    std::printf("\nmedian_ms %.2f\nmin_ms %.2f\n", ms[ms.size() / 2], ms.front());
  } catch (const diascope::EPictureError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
