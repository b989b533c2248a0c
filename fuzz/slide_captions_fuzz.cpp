// The slides' captions' block as it may follow the show options: any bytes.
// What is read must write back to a block that reads the same, and bytes after
// a block must not change what it says.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/slide_captions_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace diascope;
  const auto captions = ParseSlideCaptions(data, size);
  if (!captions) return 0;
  for (const SlideCaption& caption : *captions) {
    if (caption.kind == SlideCaption::Kind::kDate && !ValidCaptionDate(caption.date)) std::abort();
    if (caption.text.size() > kSlideCaptionMaxText) std::abort();
  }
  std::vector<uint8_t> written = FormatSlideCaptions(*captions);
  if (ParseSlideCaptions(written.data(), written.size()) != captions) std::abort();
  written.insert(written.end(), data, data + size);
  if (ParseSlideCaptions(written.data(), written.size()) != captions) std::abort();
  return 0;
}
