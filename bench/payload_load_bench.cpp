// Loading a 100-slide payload of JPEG slides against reading the same file
// sequentially: the reader should cost little more than the reads themselves,
// since JPEG pixels are not decoded at load.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/jpeg_photo.h"
#include "payload/blob_res.h"
#include "platform/file_reader.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/payload_writer.h"

namespace diascope {
namespace {

const std::string& PayloadFile() {
  static const std::string path = [] {
    const std::string file = "/tmp/diascope-load-bench-" + std::to_string(::getpid()) + ".scr";
    std::vector<uint8_t> host(4096, 0);
    std::memcpy(&host[kHostStubTextOffset], kHostStubText, kHostStubTextSize);
    PayloadContent content;
    content.defaults.SetSustainTime(5);
    content.name = "Bench Show";
    const std::vector<uint8_t> photo = bench::MakePhotoLikeJpeg(1920, 1080, 90);
    for (int i = 0; i < 100; ++i) content.slides.push_back({BlobType::Jpeg, photo});
    content.web_address = "http://example.com/";
    WriteFileBytes(file, JoinHostAndPayload(host, WritePayloadRecords(content)));
    return file;
  }();
  return path;
}

void BM_LoadPayload100Slides(benchmark::State& state) {
  const std::string& path = PayloadFile();
  for (auto _ : state) {
    LoadPayloadFrom(path, true);
    benchmark::DoNotOptimize(gSlideList.Count());
    FreePictures();
  }
}

void BM_ReadFileSequentially(benchmark::State& state) {
  const std::string& path = PayloadFile();
  std::vector<uint8_t> buffer(1 << 20);
  for (auto _ : state) {
    FileReader reader;
    reader.Open(path);
    uint32_t got = 0;
    do {
      reader.Read(buffer.data(), uint32_t(buffer.size()), got);
      benchmark::DoNotOptimize(buffer.data());
    } while (got == buffer.size());
  }
}

// The floor for any loader that keeps the slides' bytes: the same reads, each
// record's bytes into a new buffer that is kept until the end, as the pictures are.
void BM_ReadFileIntoKeptBuffers(benchmark::State& state) {
  const std::string& path = PayloadFile();
  const size_t chunk = 764 * 1024;
  for (auto _ : state) {
    FileReader reader;
    reader.Open(path);
    std::vector<std::vector<uint8_t>> kept;
    uint32_t got = 0;
    do {
      kept.emplace_back(chunk);
      reader.Read(kept.back().data(), uint32_t(chunk), got);
    } while (got == chunk);
    benchmark::DoNotOptimize(kept.data());
  }
}

BENCHMARK(BM_LoadPayload100Slides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileSequentially)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileIntoKeptBuffers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace diascope

int main(int argc, char** argv) {
  // Keep freed memory in the process: otherwise every iteration pays the kernel's
  // page faults on memory returned and taken again, which a real load pays once
  // and which hides the reader's own cost.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(diascope::PayloadFile().c_str());
  return 0;
}
