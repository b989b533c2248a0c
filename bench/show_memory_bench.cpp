// Peak memory of a long show: COUNT slides that all share one JPEG file's bytes
// (each picture keeps its own copy, as the payload reader's do), each decoded
// through the animation engine's DecodedSlides policy and drawn once on a
// software canvas of the picture's size. Prints the peak RSS (getrusage) against
// the payload's size.   show_memory_bench FILE [COUNT]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/jpeg_photo.h"
#include "platform/exception.h"
#include "platform/picture.h"
#include "platform/software_canvas.h"
#include "saver/decoded_slides.h"

namespace {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: show_memory_bench FILE [COUNT]\n");
    return 2;
  }
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  using namespace diascope;
  try {
    const double baseline = [&] {
      const std::vector<uint8_t> probe = bench::ReadWholeFile(argv[1]);
      return PeakRssMb();
    }();
    std::vector<std::unique_ptr<Picture>> slides;
    size_t payload = 0;
    {
      const std::vector<uint8_t> file = bench::ReadWholeFile(argv[1]);
      for (int i = 0; i < count; ++i) {
        slides.push_back(LoadJpegPicture(file.data(), file.size()));
        payload += file.size();
      }
    }
    const double loaded = PeakRssMb();
    const int32_t width = slides.front()->Width(), height = slides.front()->Height();
    SoftwareCanvas canvas(width, height);
    DecodedSlides decoded;
    const Rect all{0, 0, width, height};
    for (auto& slide : slides) {
      decoded.Prepare(*slide);
      canvas.StretchDraw(*slide, all, all);
    }
    const double peak = PeakRssMb();
    const double payload_mb = double(payload) / (1024.0 * 1024.0);
    const double frame_mb = double(width) * height * 4 / (1024.0 * 1024.0);
    std::printf("slides %d of %d x %d, payload_mb %.1f, one decoded slide or canvas %.1f MB\n", count, width, height,
                payload_mb, frame_mb);
    std::printf("baseline_rss_mb %.1f loaded_rss_mb %.1f peak_rss_mb %.1f\n", baseline, loaded, peak);
    std::printf("peak_over_payload %.3f show_over_payload %.3f (show = peak - baseline)\n", peak / payload_mb,
                (peak - baseline) / payload_mb);
    std::printf("above_payload_in_frames %.2f\n", (peak - baseline - payload_mb) / frame_mb);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
