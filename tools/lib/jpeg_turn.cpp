/*
 * Maps an EXIF orientation to one libjpeg-turbo transform and runs it on the compressed data,
 * returning a new byte vector or nothing, while two deleters release the library's handle and
 * buffer on each way out.
 */
#include "tools/lib/jpeg_turn.h"

#include <turbojpeg.h>

#include <memory>

namespace diascope {
namespace {

struct TjFree {
  void operator()(unsigned char* p) const { tjFree(p); }
};
struct TjDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

std::optional<std::vector<uint8_t>> TurnJpegLosslessly(const std::vector<uint8_t>& jpeg, int orientation) {
  if (orientation < 2 || orientation > 8) return std::nullopt;
  // Indexed by the orientation itself, so entries 0 and 1 only fill the places below 2;
  // orientation 6 picks TJXOP_ROT90.
  static const int kOps[9] = {TJXOP_NONE,      TJXOP_NONE,  TJXOP_HFLIP,      TJXOP_ROT180, TJXOP_VFLIP,
                              TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
  std::unique_ptr<void, TjDestroy> handle(tjInitTransform());
  if (!handle) return std::nullopt;
  tjtransform transform{};
  transform.op = kOps[orientation];
  transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // A warning (a cut file) fails it too: turned, its missing part would look whole.
  const int failed = tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &out, &out_size, &transform, 0);
  // Owned before the result is looked at, so a buffer left by a failed transform is freed too.
  std::unique_ptr<unsigned char, TjFree> owned(out);
  if (failed != 0 || !out) return std::nullopt;
  return std::vector<uint8_t>(out, out + out_size);
}

}  // namespace diascope
