/*
 * Supplies the Windows build's picture reading through the system's imaging codecs. OpenWithCodecs
 * leaves JPEG and BMP to the player's decoders and wraps other kinds in a SystemCodecPicture,
 * which takes size and orientation at once but decodes only in ReadRows. DescribePicture takes its
 * own path through StoredSize and creates no codec object.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/picture_codecs.h"
#include "tools/lib/picture_convert.h"
#include "tools/lib/picture_file.h"
#include "tools/lib/picture_format.h"
#include "tools/lib/picture_problem.h"
#include "tools/lib/slide_pixels.h"
#include "tools/lib/wic_picture.h"

namespace diascope {

namespace {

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

// A picture the system's codecs read, decoded whole when its rows are asked
// for; its orientation read by our own code, which the codecs of some systems
// (Wine's) do not read.
class SystemCodecPicture : public CodecPicture {
 public:
  explicit SystemCodecPicture(const std::vector<uint8_t>& bytes)
      : bytes_(bytes),
        format_(FormatByFirstBytes(bytes)),
        size_(SystemCodecFrameSize(bytes)),
        orientation_(ExifOrientation(bytes.data(), bytes.size())) {}

  std::string Format() const override { return format_; }
  PixelSize Size() const override { return size_; }
  int Orientation() const override { return orientation_; }

  void ReadRows(const std::function<void(const uint32_t*)>& row, const std::function<bool()>* keep_going) override {
    // The decode runs to its end before keep_going is first asked, at row 0.
    const Image image = DecodeWithSystemCodecs(bytes_);
    // Callers read Size().width pixels from each row, so an image of 3000x4000 for a stated
    // 4000x3000 would have them read past the last row's end.
    if (image.width != size_.width || image.height != size_.height) {
      throw std::runtime_error("the imaging codecs gave another size than the picture's header");
    }
    for (int32_t y = 0; y < image.height; ++y) {
      // Asked at rows 0, 64, 128 and so on, so three times for 150 rows.
      if (keep_going && y % 64 == 0 && !(*keep_going)()) throw EDecodeCancelled();
      row(&image.pixels[size_t(y) * size_t(image.width)]);
    }
  }

 private:
  // Held by reference, so the caller's bytes must stay alive and unchanged until ReadRows is done.
  const std::vector<uint8_t>& bytes_;
  std::string format_;
  PixelSize size_;
  int orientation_;
};

}  // namespace

std::unique_ptr<CodecPicture> OpenWithCodecs(const std::vector<uint8_t>& bytes) {
  if (IsJpegData(bytes) || IsBmpData(bytes)) return nullptr;
  return std::make_unique<SystemCodecPicture>(bytes);
}

PictureSummary DescribePicture(const std::vector<uint8_t>& bytes) {
  PictureSummary summary;
  summary.format = FormatByFirstBytes(bytes);
  std::optional<DecodedBmp> bitmap;
  // The stored size is turned to the shown one: 4000x3000 with orientation 6 is listed as
  // 3000x4000.
  const PixelSize shown =
      TurnedSize(Named(summary.format, [&] { return StoredSize(bytes, bitmap); }), ExifOrientation(bytes.data(), bytes.size()));
  summary.width = shown.width;
  summary.height = shown.height;
  // A file cut short but with a readable size is still described, its damage reported in the
  // summary rather than thrown.
  summary.damage = CutShort(bytes.data(), bytes.size());
  return summary;
}

}  // namespace diascope
