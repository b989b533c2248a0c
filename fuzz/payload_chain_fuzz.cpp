// The payload reader over a whole file: host header, record chain, pictures.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "payload/blob_res.h"
#include "platform/exception.h"

namespace {

// In memory where the system offers it: a disk write per input costs more than
// the reading it feeds.
const std::string& InputPath() {
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path dir =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    return (dir / ("diascope-payload-fuzz-" + std::to_string(::getpid()) + ".scr")).string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) std::abort();  // every input would pass unread
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  for (bool with_slides : {false, true}) {
    try {
      diascope::LoadPayloadFrom(InputPath(), with_slides);
      for (int n = 1; n <= diascope::gSlideList.Count(); ++n) {
        diascope::Picture& slide = diascope::gSlideList.Slide(n);
        if (slide.Width() > 64 || slide.Height() > 64) continue;
        slide.Decode();
        // What the player draws must be what the header promised.
        const diascope::Image& pixels = slide.Pixels();
        if (!slide.IsDecoded() || pixels.width != slide.Width() || pixels.height != slide.Height() ||
            (!slide.IsJpeg() && slide.Palette().size() > 256)) {
          __builtin_trap();
        }
        slide.ReleasePixels();
      }
      // Whatever follows the records, the show gets options it knows.
      if ((diascope::gShowOptions.placement != diascope::Placement::kClassic &&
           diascope::gShowOptions.placement != diascope::Placement::kWhole) ||
          (diascope::gShowOptions.motion != diascope::Motion::kClassic &&
           diascope::gShowOptions.motion != diascope::Motion::kSmooth)) {
        __builtin_trap();
      }
    } catch (const diascope::Exception&) {
    }
    diascope::FreePictures();
  }
  return 0;
}
