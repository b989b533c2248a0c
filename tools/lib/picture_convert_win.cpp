#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/area_shrink.h"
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

// JPEG and BMP through the player's own decoders, every other kind through the
// system's imaging codecs; the turning and shrinking are our own, since the
// codecs of some systems (Wine's) read no orientation and scale by dropping
// pixels.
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

// The stored pixels, shrunk to `size` (in stored orientation) when smaller.
Image StoredPixels(const std::vector<uint8_t>& bytes, std::optional<DecodedBmp>& bitmap, PixelSize stored,
                   PixelSize size, const std::function<bool()>* keep_going) {
  const bool shrink = size.width != stored.width || size.height != stored.height;
  if (IsJpegData(bytes)) {
    // A scaled decode feeding the area shrink row by row: the whole picture is never held.
    std::string damage;
    Image image = DecodeJpeg(bytes.data(), bytes.size(),
                             shrink ? DecodeForDrawing(size.width, size.height, keep_going)
                                    : DecodeControl{keep_going},
                             &damage);
    if (!damage.empty()) throw EPictureError("truncated or damaged: " + damage);
    return image;
  }
  if (!bitmap) {
    Image image = DecodeWithSystemCodecs(bytes);
    return shrink ? ShrinkImage(image, size.width, size.height) : image;
  }
  return shrink ? ShrinkImage(bitmap->image, size.width, size.height) : std::move(bitmap->image);
}

// Runs `work`, turning the decoders' and codecs' failures into one sentence
// naming the kind of file.
template <typename Work>
auto Named(const std::string& format, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const EDecodeCancelled&) {
    throw;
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

PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options,
                               const std::function<bool()>* keep_going) {
  const auto check = [keep_going] {
    if (keep_going && !(*keep_going)()) throw EDecodeCancelled();
  };
  check();
  const std::string format = FormatOf(bytes);
  const bool jpeg = IsJpegData(bytes), bmp = IsBmpData(bytes);
  // Some codecs (Wine's PNG reader) refuse a cut file as of no known kind.
  if (!jpeg && !bmp && !CutShort(bytes.data(), bytes.size()).empty()) {
    throw std::runtime_error(PictureProblem(format, "truncated"));
  }
  std::optional<DecodedBmp> bitmap;
  PixelSize stored;
  try {
    stored = Named(format, [&] { return StoredSize(bytes, bitmap); });
  } catch (const std::runtime_error&) {
    // The player's own decoder names what is wrong with a JPEG when it is checked.
    if (jpeg) return {std::move(bytes), ""};
    throw;
  }
  const int orientation = ExifOrientation(bytes.data(), bytes.size());
  const PixelSize shown = Turned(stored, orientation);
  const PixelSize fitted = FittedSize(shown.width, shown.height, options);
  const bool fit = fitted.width != shown.width || fitted.height != shown.height;
  if (jpeg && !fit && orientation == 1 && options.format != SlideFormat::Bmp) return {std::move(bytes), ""};
  if (bmp && !fit && options.format != SlideFormat::Jpeg) return {std::move(bytes), ""};
  const Image image = Named(format, [&] {
    Image pixels = StoredPixels(bytes, bitmap, stored, Turned(fitted, orientation), keep_going);
    check();
    return Upright(std::move(pixels), orientation);
  });
  check();
  return StoreSlide(image, options, format, shown, fit);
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
