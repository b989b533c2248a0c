#include <turbojpeg.h>
#include <vips/vips8>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/imaging_library.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/picture_format.h"
#include "tools/lib/picture_kind.h"
#include "tools/lib/picture_problem.h"
#include "tools/lib/slide_pixels.h"

namespace diascope {

using vips::VError;
using vips::VImage;

namespace {

// Owners of what the imaging library hands out.
struct AreaUnref {
  void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};
using BlobOwner = std::unique_ptr<VipsBlob, AreaUnref>;
struct GFree {
  void operator()(void* p) const { g_free(p); }
};
struct TjFree {
  void operator()(unsigned char* p) const { tjFree(p); }
};
struct TjDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};

std::vector<uint8_t> Bytes(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

int Orientation(const VImage& image) {
  return image.get_typeof(VIPS_META_ORIENTATION) ? image.get_int(VIPS_META_ORIENTATION) : 1;
}

// An embedded profile other than sRGB means the pixels need converting.
bool HasForeignProfile(const VImage& image) {
  if (!image.get_typeof(VIPS_META_ICC_NAME)) return false;
  size_t size = 0;
  const void* data = image.get_blob(VIPS_META_ICC_NAME, &size);
  const char* text = static_cast<const char*>(data);
  for (size_t i = 0; i + 4 <= size; ++i) {
    if (std::memcmp(text + i, "sRGB", 4) == 0) return false;
  }
  return true;
}

bool NeedsFit(int width, int height, const ConvertOptions& options) {
  return options.fit_width > 0 && (width > options.fit_width || height > options.fit_height);
}

// The turn or flip that puts a JPEG upright, without re-encoding; nothing when
// its size is not a whole number of blocks along an edge the turn moves.
std::optional<std::vector<uint8_t>> TurnLosslessly(const std::vector<uint8_t>& jpeg, int orientation) {
  static const int kOps[9] = {TJXOP_NONE,  TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                              TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
  std::unique_ptr<void, TjDestroy> handle(tjInitTransform());
  if (!handle) return std::nullopt;
  tjtransform transform{};
  transform.op = kOps[orientation];
  // The orientation tag goes with the other markers: the pixels are upright now.
  transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  const int failed = tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &out, &out_size, &transform, 0);
  std::unique_ptr<unsigned char, TjFree> owned(out);
  if (failed != 0 || !out) return std::nullopt;
  return Bytes(out, out_size);
}

// The picture upright, in 8-bit sRGB with three bands, transparency on black,
// fitted when asked, as a pipeline that computes its pixels when they are
// read, once. Only a picture in other colours goes through colour
// management: for sRGB pixels it would shift them a little.
// bitmap: the picture as the player's BMP reader decoded it, else null.
VImage Normalised(const std::vector<uint8_t>& bytes, const DecodedBmp* bitmap, const ConvertOptions& options,
                  bool foreign_colours) {
  const int box_width = options.fit_width > 0 ? options.fit_width : VIPS_MAX_COORD;
  const int box_height = options.fit_height > 0 ? options.fit_height : VIPS_MAX_COORD;
  VImage image;
  // A picture cut short is refused, not packed with made-up rows.
  auto fit = VImage::option()
                 ->set("height", box_height)
                 ->set("size", VIPS_SIZE_DOWN)
                 ->set("option_string", "fail_on=truncated");
  if (foreign_colours) fit = fit->set("export_profile", "srgb");
  if (bitmap) {
    // The imaging library has no BMP reader; the player's own gives the pixels.
    image = ImageToVips(bitmap->image).thumbnail_image(box_width, fit);
  } else {
    BlobOwner blob(vips_blob_new(nullptr, bytes.data(), bytes.size()));
    image = VImage::thumbnail_buffer(blob.get(), box_width, fit);
  }
  if (image.has_alpha()) image = image.flatten(VImage::option()->set("background", std::vector<double>{0, 0, 0}));
  image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  if (image.bands() > 3) image = image.extract_band(0, VImage::option()->set("n", 3));
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  return image;
}

constexpr size_t kMostBmpColours = 256;

// The picture's pixels when it has at most 256 colours (all of them when
// `always`), counted on the library's own copy so that a photo stops early.
std::optional<Image> FewColourPixels(const VImage& image, bool always) {
  const uint8_t* rgb = static_cast<const uint8_t*>(image.data());
  const size_t count = size_t(image.width()) * size_t(image.height());
  Image out;
  out.width = image.width();
  out.height = image.height();
  out.pixels.reserve(count);
  std::unordered_set<uint32_t> colours;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    if (!always && colours.insert(pixel).second && colours.size() > kMostBmpColours) return std::nullopt;
    out.pixels.push_back(pixel);
  }
  return out;
}

// Whether the top rows of the normalised picture alone hold more colours than
// a BMP slide may have: then it is a JPEG, and its pixels can stream from the
// decoder through the encoder without being held. A photo shows it in a few
// rows, decoded from the first few of its file.
bool TopRowsHaveManyColours(const VImage& pipeline) {
  constexpr int kRows = 64;
  return !FewColourPixels(
      pipeline.extract_area(0, 0, pipeline.width(), std::min(pipeline.height(), kRows)).copy_memory(), false);
}

std::vector<uint8_t> Jpeg(const VImage& image, int quality) {
  BlobOwner blob(image.jpegsave_buffer(
      VImage::option()->set("Q", quality)->set("strip", true)->set("optimize_coding", true)));
  size_t size = 0;
  const void* data = vips_blob_get(blob.get(), &size);
  return Bytes(data, size);
}

// What the author knows the file as: by its first bytes where they are
// plain, else by the library's reader ("VipsForeignLoadPngBuffer" -> "PNG"),
// which for a damaged file may be a general one.
std::string FormatName(const std::vector<uint8_t>& bytes, const char* loader) {
  std::string name = PictureFormatName(bytes.data(), bytes.size());
  if (!name.empty()) return name;
  name = loader;
  if (name.rfind("VipsForeignLoad", 0) == 0) name = name.substr(15);
  if (const size_t end = name.find("Buffer"); end != std::string::npos) name = name.substr(0, end);
  if (const size_t end = name.find("Source"); end != std::string::npos) name = name.substr(0, end);
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

const char* FindLoader(const std::vector<uint8_t>& bytes) {
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) {
    vips_error_clear();
    throw std::runtime_error(kNotAPicture);
  }
  return loader;
}

std::string Describe(const std::string& from, int width, int height, const VImage& out, const char* format) {
  return DescribeChange(from, width, height, format, out.width(), out.height());
}

}  // namespace

PreparedPicture PreparePicture(std::vector<uint8_t> bytes, const ConvertOptions& options,
                               const std::function<bool()>* keep_going) {
  if (keep_going && !(*keep_going)()) throw EDecodeCancelled();
  StartImagingLibrary();
  const bool jpeg = IsJpegData(bytes);
  const bool bmp = IsBmpData(bytes);
  std::string from = bmp ? "BMP" : "picture";
  try {
    int width = 0, height = 0, orientation = 1;
    bool foreign_colours = false;
    bool rows_in_order = false;  // its decoder gives the first rows without decoding the rest
    std::optional<DecodedBmp> bitmap;
    if (bmp) {
      bitmap = DecodeBmp(bytes.data(), bytes.size());
      width = bitmap->image.width;
      height = bitmap->image.height;
    } else {
      from = FormatName(bytes, FindLoader(bytes));
      VImage header;
      try {
        header = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
      } catch (const VError&) {
        vips_error_clear();
        // The player's own decoder names what is wrong with a JPEG.
        if (jpeg) return {std::move(bytes), ""};
        throw;
      }
      width = header.width();
      height = header.height();
      orientation = Orientation(header);
      if (orientation < 1 || orientation > 8) orientation = 1;
      foreign_colours = HasForeignProfile(header) || header.interpretation() == VIPS_INTERPRETATION_CMYK;
      // Other decoders (HEIC, WebP, a progressive JPEG's) read the whole picture first.
      rows_in_order = jpeg && !(header.get_typeof("interlaced") && header.get_int("interlaced"));
    }
    // Orientations 5 to 8 turn the picture a quarter: it shows height x width.
    const bool fit = orientation >= 5 ? NeedsFit(height, width, options) : NeedsFit(width, height, options);
    if (jpeg && !fit && !foreign_colours && options.format != SlideFormat::Bmp) {
      if (orientation == 1) return {std::move(bytes), ""};
      if (auto turned = TurnLosslessly(bytes, orientation)) return {std::move(*turned), "turned upright losslessly"};
    }
    if (bmp && !fit && options.format != SlideFormat::Jpeg) return {std::move(bytes), ""};

    const auto pipeline = [&] { return Normalised(bytes, bitmap ? &*bitmap : nullptr, options, foreign_colours); };
    const bool force_bmp = options.format == SlideFormat::Bmp;
    if (options.format == SlideFormat::Jpeg || (rows_in_order && !force_bmp && TopRowsHaveManyColours(pipeline()))) {
      const VImage image = pipeline();
      return {Jpeg(image, options.jpeg_quality), Describe(from, width, height, image, "JPEG"), true, fit};
    }
    // Read once: both encoders take the pixels, and a loader reads its file in order.
    const VImage image = pipeline().copy_memory();
    std::vector<uint8_t> as_jpeg = force_bmp ? std::vector<uint8_t>{} : Jpeg(image, options.jpeg_quality);
    if (options.format != SlideFormat::Jpeg) {
      if (const std::optional<Image> pixels = FewColourPixels(image, force_bmp)) {
        std::vector<uint8_t> as_bmp = EncodeBmp(*pixels);
        if (force_bmp || as_bmp.size() < as_jpeg.size()) {
          return {std::move(as_bmp), Describe(from, width, height, image, "BMP"), true, fit};
        }
      }
    }
    return {std::move(as_jpeg), Describe(from, width, height, image, "JPEG"), true, fit};
  } catch (const VError& e) {
    const std::string message = e.what();
    vips_error_clear();
    throw std::runtime_error(PictureProblem(from, message.empty() ? "no reason given" : message));
  } catch (const Exception& e) {
    throw std::runtime_error(PictureProblem(from, e.Message()));
  }
}

PictureSummary DescribePicture(const std::vector<uint8_t>& bytes) {
  StartImagingLibrary();
  PictureSummary summary;
  summary.format = "picture";
  try {
    if (IsBmpData(bytes)) {
      summary.format = "BMP";
      const DecodedBmp bitmap = DecodeBmp(bytes.data(), bytes.size());
      summary.width = bitmap.image.width;
      summary.height = bitmap.image.height;
    } else {
      summary.format = FormatName(bytes, FindLoader(bytes));
      // Opening reads the header only; the pixels are decoded when asked for.
      const VImage header = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
      const bool turned = TurnsQuarter(Orientation(header));
      summary.width = turned ? header.height() : header.width();
      summary.height = turned ? header.width() : header.height();
    }
  } catch (const VError& e) {
    const std::string message = e.what();
    vips_error_clear();
    throw std::runtime_error(PictureProblem(summary.format, message.empty() ? "no reason given" : message));
  } catch (const Exception& e) {
    throw std::runtime_error(PictureProblem(summary.format, e.Message()));
  }
  summary.damage = CutShort(bytes.data(), bytes.size());
  return summary;
}

}  // namespace diascope
