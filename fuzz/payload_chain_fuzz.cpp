// The payload reader over a whole file: host header, record chain, pictures.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "payload/blob_res.h"
#include "platform/exception.h"

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/diascope-payload-fuzz-" + std::to_string(::getpid()) + ".scr";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  for (bool with_slides : {false, true}) {
    try {
      diascope::LoadPayloadFrom(InputPath(), with_slides);
      for (int n = 1; n <= diascope::gSlideList.Count(); ++n) {
        diascope::Picture& slide = diascope::gSlideList.Slide(n);
        if (slide.Width() <= 64 && slide.Height() <= 64) slide.Decode();
      }
    } catch (const diascope::Exception&) {
    }
    diascope::FreePictures();
  }
  return 0;
}
