// An author's picture file as the packer first reads it: any bytes. The kind,
// the EXIF orientation and date taken and the check for a cut end must read nothing outside
// the data and say the same of the same bytes followed by nothing more.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/lib/picture_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace diascope;
  // An exact-size copy: a read past its end is caught even for size 0.
  const std::vector<uint8_t> bytes(data, data + size);
  const int orientation = ExifOrientation(bytes.data(), bytes.size());
  if (orientation < 1 || orientation > 8) std::abort();
  const int tiff = TiffOrientation(bytes.data(), bytes.size());
  if (tiff < 1 || tiff > 8) std::abort();
  if (PictureFormatName(bytes.data(), bytes.size()) == "TIFF" && tiff != orientation) std::abort();
  // A date is "YYYY:MM:DD HH:MM:SS" or nothing.
  const std::string taken = ExifDateTaken(bytes.data(), bytes.size());
  if (!taken.empty() && taken.size() != 19) std::abort();
  CutShort(bytes.data(), bytes.size());
  return 0;
}
