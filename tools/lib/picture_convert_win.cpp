#include <stdexcept>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/picture_format.h"
#include "tools/lib/picture_problem.h"
#include "tools/lib/slide_pixels.h"
#include "tools/lib/wic_picture.h"

namespace diascope {


// JPEG and BMP files go in as they are.
bool ConversionAvailable() { return false; }

namespace {

PixelSize Turned(PixelSize size, int orientation) {
  return TurnsQuarter(orientation) ? PixelSize{size.height, size.width} : size;
}

// The picture's size as stored; a bitmap is decoded whole on the way.
PixelSize StoredSize(const std::vector<uint8_t>& bytes, std::optional<DecodedBmp>& bitmap) {
  if (IsJpegData(bytes)) {
    const JpegInfo info = ReadJpegHeader(bytes.data(), bytes.size());
    return {info.width, info.height};
  }
  if (IsBmpData(bytes)) {
    bitmap = DecodeBmp(bytes.data(), bytes.size());
    return {bitmap->image.width, bitmap->image.height};
  }
  return SystemCodecFrameSize(bytes);
}

// Runs `work`, turning the decoders' and codecs' failures into one sentence
// naming the kind of file.
template <typename Work>
auto Named(const std::string& format, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(PictureProblem(format, e.what()));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(PictureProblem(format, e.what()));
  }
}

std::string FormatOf(const std::vector<uint8_t>& bytes) {
  const std::string format = PictureFormatName(bytes.data(), bytes.size());
  if (!format.empty()) return format;
  return IsJpegData(bytes) ? "JPEG" : "picture";
}

}  // namespace

PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options) {
  if (!IsJpegData(bytes) && !IsBmpData(bytes)) {
    throw std::runtime_error("not a BMP or JPEG file (other formats need the native build of diascope-pack)");
  }
  if (options.fit_width > 0 || options.format != SlideFormat::Auto) {
    throw std::runtime_error("--fit and --format need the native build of diascope-pack");
  }
  return {std::move(bytes), ""};
}

PictureSummary DescribePicture(const std::vector<uint8_t>& bytes) {
  PictureSummary summary;
  summary.format = FormatOf(bytes);
  std::optional<DecodedBmp> bitmap;
  const PixelSize shown =
      Turned(Named(summary.format, [&] { return StoredSize(bytes, bitmap); }), ExifOrientation(bytes.data(), bytes.size()));
  summary.width = shown.width;
  summary.height = shown.height;
  summary.damage = CutShort(bytes.data(), bytes.size());
  return summary;
}

}  // namespace diascope
