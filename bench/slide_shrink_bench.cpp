// Preparing a large JPEG slide for where it is drawn, measured side by side in
// one run:
//   prepare  a 4000 x 3000 photo for a 1920 x 1080 screen in Scale to Fit with
//            the whole placement (drawn 1440 x 1080): decoded at the JPEG scale
//            not below that size and shrunk by area to it, against decoding it
//            at full size; the time, and the peak and the kept bytes of pixels
//            (counted at operator new; the decoder's own small row buffers are
//            not)
//   shrink   the area shrink alone against the imaging library's resize
//            (Lanczos 3, one thread) of the same pixels, from the half-scale
//            decode the player shrinks and from the full-size picture
//   enlarge  the smooth enlargement of a slide smaller than its drawn size (a
//            1280 x 1024 photo and a 680 x 460 diagram in Scale to Fit on the
//            same screen) against the area shrink of the half-scale decode
//            above, and against the imaging library's cubic resize
//   slide_shrink_bench [ROUNDS]   (default 5; DIASCOPE_JPEG_BENCH_FILE as in jpeg_photo.h)
#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/jpeg_photo.h"
#include "platform/area_shrink.h"
#include "platform/picture.h"
#include "platform/smooth_enlarge.h"
#include "saver/whole_placement.h"
#include "settings/show_options.h"
#include "tools/lib/imaging_library.h"

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

void Count(size_t size) {
  const size_t live = gLive += size;
  size_t peak = gPeak;
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

// Each block carries its size in front, so the count stays exact.
void* operator new(size_t size) {
  auto* block = static_cast<size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (!block) throw std::bad_alloc();
  *block = size;
  Count(size);
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* block = reinterpret_cast<size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
  gLive -= *block;
  std::free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace diascope;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename Work>
double MedianSeconds(int rounds, Work work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto began = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - began).count());
  }
  return Median(times);
}

struct Prepared {
  double seconds = 0;
  size_t peak = 0;
  size_t kept = 0;
};

Prepared Prepare(const std::vector<uint8_t>& file, const DecodeControl& control, int rounds) {
  Prepared result;
  result.seconds = MedianSeconds(rounds, [&] {
    std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
    const size_t before = gLive;
    gPeak = before;
    picture->Decode(control);
    result.peak = gPeak - before;
    result.kept = gLive - before;
  });
  return result;
}

// The imaging library resizing source to width x height with kernel, written
// out to memory as the player would hold it.
double LibraryResizeSeconds(const Image& source, int32_t width, int32_t height, VipsKernel kernel, int rounds) {
  const vips::VImage in = ImageToVips(source).copy_memory();
  return MedianSeconds(rounds, [&] {
    const vips::VImage out = in.resize(
        double(width) / source.width,
        vips::VImage::option()->set("vscale", double(height) / source.height)->set("kernel", kernel));
    size_t size = 0;
    g_free(out.write_to_memory(&size));
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* named = std::getenv("DIASCOPE_JPEG_BENCH_FILE");
  const std::vector<uint8_t> file = named ? bench::ReadWholeFile(named) : bench::MakePhotoLikeJpeg(4000, 3000, 90);
  const std::unique_ptr<Picture> probe = LoadJpegPicture(file.data(), file.size());

  struct NoRandom : RandomSource {
    int32_t Below(int32_t) override { return 0; }
  } no_random;
  const Rect drawn = WholeSlideGeometry(probe->Width(), probe->Height(), 1920, 1080, 1920, 1080, kScaleToFit,
                                        no_random);
  const int32_t w = drawn.right - drawn.left, h = drawn.bottom - drawn.top;

  const Prepared full = Prepare(file, DecodeControl{}, rounds);
  const Prepared shrunk = Prepare(file, DecodeForDrawing(w, h), rounds);
  std::printf("prepare %d x %d for %d x %d drawn, median of %d: %.1f ms, peak %.1f MB, kept %.1f MB; "
              "full decode %.1f ms, peak %.1f MB, kept %.1f MB; time ratio %.3f (goal: at most 0.5), "
              "peak memory ratio %.3f, kept %.3f (goal: at most 0.25)\n",
              probe->Width(), probe->Height(), w, h, rounds, shrunk.seconds * 1000, shrunk.peak / 1e6,
              shrunk.kept / 1e6, full.seconds * 1000, full.peak / 1e6, full.kept / 1e6, shrunk.seconds / full.seconds,
              double(shrunk.peak) / double(full.peak), double(shrunk.kept) / double(full.kept));

  StartImagingLibrary();
  vips_concurrency_set(1);
  double half_shrink = 0;
  for (const int denominator : {2, 1}) {
    DecodeControl control;
    control.min_width = denominator == 1 ? 0 : (probe->Width() + 1) / 2;
    control.min_height = denominator == 1 ? 0 : (probe->Height() + 1) / 2;
    std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
    picture->Decode(control);
    const Image& source = picture->Pixels();
    const double ours = MedianSeconds(rounds, [&] { ShrinkImage(source, w, h); });
    if (denominator == 2) half_shrink = ours;
    const double theirs = LibraryResizeSeconds(source, w, h, VIPS_KERNEL_LANCZOS3, rounds);
    const double mpixels = double(source.width) * source.height / 1e6;
    std::printf("shrink %d x %d to %d x %d, median of %d: area %.1f ms (%.0f Mpixel/s); imaging library's "
                "resize %.1f ms; ratio %.3f (goal: at most 1.5)\n",
                source.width, source.height, w, h, rounds, ours * 1000, mpixels / ours, theirs * 1000, ours / theirs);
  }

  for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{680, 460}}) {
    const Rect to = WholeSlideGeometry(width, height, 1920, 1080, 1920, 1080, kScaleToFit, no_random);
    const int32_t ew = to.right - to.left, eh = to.bottom - to.top;
    std::unique_ptr<Picture> picture = LoadJpegPicture(bench::MakePhotoLikeJpeg(width, height, 90));
    picture->Decode();
    const Image& source = picture->Pixels();
    const double ours = MedianSeconds(rounds, [&] { EnlargeImage(source, ew, eh); });
    const double theirs = LibraryResizeSeconds(source, ew, eh, VIPS_KERNEL_CUBIC, rounds);
    std::printf("enlarge %d x %d to %d x %d, median of %d: smooth %.1f ms; against the area shrink above "
                "%.3f; imaging library's cubic resize %.1f ms, ratio %.3f\n",
                width, height, ew, eh, rounds, ours * 1000, ours / half_shrink, theirs * 1000, ours / theirs);
  }
  return 0;
}
