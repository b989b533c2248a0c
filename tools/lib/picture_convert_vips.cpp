#include <vips/vips8>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <stdexcept>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "tools/lib/imaging_library.h"
#include "tools/lib/picture_codecs.h"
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
struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

int OrientationOf(const VImage& image) {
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
    throw UnknownPictureKind(kNotAPicture);
  }
  return loader;
}

// A picture read by the library, one strip at a time on the calling thread
// (its threads could lose a decoder's error), in sRGB with alpha.
class VipsPicture : public CodecPicture {
 public:
  VipsPicture(const std::vector<uint8_t>& bytes, std::string format, bool foreign_colours)
      : format_(std::move(format)) {
    Guarded([&] {
      // A picture cut short is refused, not packed with made-up rows.
      image_ = VImage::new_from_buffer(bytes.data(), bytes.size(), "",
                                       VImage::option()
                                           ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                           ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
      orientation_ = OrientationOf(image_);
      size_ = {image_.width(), image_.height()};
      pixels_ = Rgba(image_, foreign_colours);
    });
  }

  std::string Format() const override { return format_; }
  PixelSize Size() const override { return size_; }
  int Orientation() const override { return orientation_; }

  void ReadRows(const std::function<void(const uint32_t*)>& row, const std::function<bool()>* keep_going) override {
    Guarded([&] {
      std::unique_ptr<VipsRegion, GObjectUnref> region(vips_region_new(pixels_.get_image()));
      if (!region) throw VError();
      std::vector<uint32_t> out(size_t(size_.width));
      constexpr int kStrip = 64;
      for (int top = 0; top < size_.height; top += kStrip) {
        if (keep_going && !(*keep_going)()) throw EDecodeCancelled();
        VipsRect strip{0, top, size_.width, std::min(kStrip, size_.height - top)};
        if (vips_region_prepare(region.get(), &strip) != 0) throw VError();
        for (int y = top; y < top + strip.height; ++y) {
          const uint8_t* p = reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region.get(), 0, y));
          for (uint32_t& pixel : out) {
            pixel = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            p += 4;
          }
          row(out.data());
        }
      }
    });
  }

 private:
  // The stored picture as four 8-bit bands, red, green, blue and alpha: grey
  // spread to the three, 16-bit samples to their high byte, other colours
  // through the colour management.
  static VImage Rgba(VImage image, bool foreign_colours) {
    if (foreign_colours) image = image.icc_transform("srgb", VImage::option()->set("embedded", true));
    const VipsInterpretation space = image.interpretation();
    const bool deep = image.format() == VIPS_FORMAT_USHORT &&
                      (space == VIPS_INTERPRETATION_RGB16 || space == VIPS_INTERPRETATION_GREY16);
    if (deep) {
      image = (image >> 8).cast(VIPS_FORMAT_UCHAR);
    } else if (image.format() != VIPS_FORMAT_UCHAR ||
               (space != VIPS_INTERPRETATION_sRGB && space != VIPS_INTERPRETATION_B_W)) {
      image = image.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
    }
    const bool alpha = image.bands() == 2 || image.bands() >= 4;
    VImage colour = image.bands() >= 3 ? image.extract_band(0, VImage::option()->set("n", 3))
                                       : VImage::bandjoin({image[0], image[0], image[0]});
    VImage opacity = alpha ? image[image.bands() >= 4 ? 3 : 1] : (image[0] * 0 + 255).cast(VIPS_FORMAT_UCHAR);
    return colour.bandjoin(opacity).cast(VIPS_FORMAT_UCHAR);
  }

  template <typename Work>
  static void Guarded(Work work) {
    try {
      work();
    } catch (const VError& e) {
      throw std::runtime_error(VipsReason(e));
    }
  }

  std::string format_;
  VImage image_;
  VImage pixels_;
  PixelSize size_;
  int orientation_ = 1;
};

}  // namespace

std::unique_ptr<CodecPicture> OpenWithCodecs(const std::vector<uint8_t>& bytes) {
  StartImagingLibrary();
  if (IsBmpData(bytes)) return nullptr;  // the library has no BMP reader
  const std::string format = FormatName(bytes, FindLoader(bytes));
  bool foreign_colours = false;
  try {
    const VImage header = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    foreign_colours = HasForeignProfile(header) || header.interpretation() == VIPS_INTERPRETATION_CMYK;
  } catch (const VError& e) {
    const std::string reason = VipsReason(e);
    // The player's own decoder names what is wrong with a JPEG.
    if (IsJpegData(bytes)) return nullptr;
    throw std::runtime_error(reason);
  }
  // Only a JPEG in other colours needs the library: for sRGB pixels the
  // colour management would shift them a little, and the player's decoder
  // gives what the Windows build's does.
  if (IsJpegData(bytes) && !foreign_colours) return nullptr;
  return std::make_unique<VipsPicture>(bytes, format, foreign_colours);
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
      const bool turned = TurnsQuarter(OrientationOf(header));
      summary.width = turned ? header.height() : header.width();
      summary.height = turned ? header.width() : header.height();
    }
  } catch (const VError& e) {
    throw std::runtime_error(PictureProblem(summary.format, VipsReason(e)));
  } catch (const Exception& e) {
    throw std::runtime_error(PictureProblem(summary.format, e.Message()));
  }
  summary.damage = CutShort(bytes.data(), bytes.size());
  return summary;
}

}  // namespace diascope
