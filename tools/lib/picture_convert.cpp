#include "tools/lib/picture_convert.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/area_shrink.h"
#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/jpeg_turn.h"
#include "tools/lib/picture_codecs.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/picture_format.h"
#include "tools/lib/picture_problem.h"
#include "tools/lib/slide_pixels.h"

namespace diascope {

// JPEG and BMP through the player's own decoders, every other kind through
// the build's codecs; the turning, shrinking and encoding are our own in
// both builds, so that their bytes are the same.
namespace {

// The file's own bytes, or bytes changed without decoding, as `change` says.
PreparedPicture Unconverted(std::vector<uint8_t> bytes, const char* change) {
  PreparedPicture prepared;
  prepared.bytes = std::move(bytes);
  prepared.change = change;
  return prepared;
}

// A straight-alpha pixel laid on the show's black, rounded to nearest.
uint32_t OnBlack(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 255) return pixel & 0xFFFFFF;
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= ((((pixel >> shift) & 0xFF) * alpha + 127) / 255) << shift;
  return out;
}

// The codec's rows on black, shrunk to `size` as they come when it is
// smaller, so that a large picture is never held whole. `transparent` is
// left true only when every pixel was wholly transparent.
Image CodecPixels(CodecPicture& codec, PixelSize stored, PixelSize size, const std::function<bool()>* keep_going,
                  bool& transparent) {
  const bool shrink = size.width != stored.width || size.height != stored.height;
  std::optional<AreaShrinker> shrinker;
  Image whole;
  if (shrink) {
    shrinker.emplace(stored.width, stored.height, size.width, size.height);
  } else {
    whole.width = stored.width;
    whole.height = stored.height;
    whole.pixels.reserve(size_t(stored.width) * size_t(stored.height));
  }
  std::vector<uint32_t> flat(size_t(stored.width));
  transparent = true;
  codec.ReadRows(
      [&](const uint32_t* row) {
        for (size_t x = 0; x < flat.size(); ++x) {
          if (row[x] >> 24) transparent = false;
          flat[x] = OnBlack(row[x]);
        }
        if (shrinker) {
          shrinker->AddRow(flat.data());
        } else {
          whole.pixels.insert(whole.pixels.end(), flat.begin(), flat.end());
        }
      },
      keep_going);
  if (shrinker) return shrinker->Take();
  if (whole.pixels.size() != size_t(stored.width) * size_t(stored.height)) {
    throw std::runtime_error("the codec gave fewer rows than the picture has");
  }
  return whole;
}

// The stored pixels of a JPEG or bitmap, shrunk to `size` (in stored
// orientation) when smaller.
Image PlayerDecoderPixels(const std::vector<uint8_t>& bytes, std::optional<DecodedBmp>& bitmap, PixelSize stored,
                          PixelSize size, const std::function<bool()>* keep_going) {
  const bool shrink = size.width != stored.width || size.height != stored.height;
  if (!bitmap) {
    // A scaled decode feeding the area shrink row by row: the whole picture is never held.
    std::string damage;
    Image image = DecodeJpeg(bytes.data(), bytes.size(),
                             shrink ? DecodeForDrawing(size.width, size.height, keep_going)
                                    : DecodeControl{keep_going},
                             &damage);
    if (!damage.empty()) throw EPictureError("truncated or damaged: " + damage);
    return image;
  }
  return shrink ? ShrinkImage(bitmap->image, size.width, size.height, keep_going) : std::move(bitmap->image);
}

}  // namespace

std::string FormatByFirstBytes(const std::vector<uint8_t>& bytes) {
  const std::string format = PictureFormatName(bytes.data(), bytes.size());
  if (!format.empty()) return format;
  return IsJpegData(bytes) ? "JPEG" : "picture";
}

PixelSize TurnedSize(PixelSize size, int orientation) {
  return TurnsQuarter(orientation) ? PixelSize{size.height, size.width} : size;
}

PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options,
                               const std::function<bool()>* keep_going) {
  const auto check = [keep_going] {
    if (keep_going && !(*keep_going)()) throw EDecodeCancelled();
  };
  check();
  std::string format = FormatByFirstBytes(bytes);
  const bool jpeg = IsJpegData(bytes), bmp = IsBmpData(bytes);
  // A codec may make up the missing rows of a cut file, or call it of no
  // known kind; the player's decoders name a cut JPEG themselves.
  if (!jpeg && !bmp && !CutShort(bytes.data(), bytes.size()).empty()) {
    throw std::runtime_error(PictureProblem(format, "truncated"));
  }
  std::unique_ptr<CodecPicture> codec;
  std::optional<DecodedBmp> bitmap;
  PixelSize stored;
  int orientation = 1;
  try {
    Named(format, [&] {
      codec = OpenWithCodecs(bytes);
      if (codec) {
        if (format == "picture") format = codec->Format();
        stored = codec->Size();
        orientation = codec->Orientation();
      } else if (bmp) {
        bitmap = DecodeBmp(bytes.data(), bytes.size());
        stored = {bitmap->image.width, bitmap->image.height};
      } else {
        const JpegInfo info = ReadJpegHeader(bytes.data(), bytes.size());
        stored = {info.width, info.height};
        orientation = ExifOrientation(bytes.data(), bytes.size());
      }
    });
  } catch (const UnknownPictureKind&) {
    throw;
  } catch (const std::runtime_error&) {
    // The player's own decoder names what is wrong with a JPEG when it is checked.
    if (jpeg) return Unconverted(std::move(bytes), "");
    throw;
  }
  if (orientation < 1 || orientation > 8) orientation = 1;
  const PixelSize shown = TurnedSize(stored, orientation);
  const PixelSize fitted = FittedSize(shown.width, shown.height, options);
  const bool fit = fitted.width != shown.width || fitted.height != shown.height;
  if (!codec && jpeg && !fit && options.format != SlideFormat::Bmp) {
    if (orientation == 1) return Unconverted(std::move(bytes), "");
    if (auto turned = TurnJpegLosslessly(bytes, orientation)) return Unconverted(std::move(*turned), "turned upright losslessly");
  }
  if (bmp && !fit && options.format != SlideFormat::Jpeg) return Unconverted(std::move(bytes), "");
  bool transparent = false;
  const Image image = Named(format, [&] {
    const PixelSize size = TurnedSize(fitted, orientation);
    Image pixels = codec ? CodecPixels(*codec, stored, size, keep_going, transparent)
                         : PlayerDecoderPixels(bytes, bitmap, stored, size, keep_going);
    check();
    return Upright(std::move(pixels), orientation);
  });
  codec.reset();
  check();
  PreparedPicture prepared = StoreSlide(image, options, format, shown, fit, orientation != 1);
  prepared.transparent = transparent;
  return prepared;
}

}  // namespace diascope
