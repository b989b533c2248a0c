/*
 * Serves two kinds of picture through one interface: a bitmap keeps its full pixels for life and
 * adds a resized copy when a drawn size calls for one, while a JPEG keeps its file bytes and makes
 * pixels from them on request. Decode sets what Pixels() returns and reuses it when it fits the
 * next request. DecodeShared works beside that state without changing it.
 */
#include "platform/picture.h"

#include <stdexcept>
#include <utility>

#include "platform/bmp_decoder.h"
#include "platform/jpeg_decoder.h"
#include "platform/smooth_enlarge.h"

namespace diascope {
namespace {

bool DrawnSizeAsked(const DecodeControl& control) { return control.drawn_width > 0 && control.drawn_height > 0; }

bool IsDrawnSize(const Image& image, const DecodeControl& control) {
  return image.width == control.drawn_width && image.height == control.drawn_height;
}

bool ResizesTo(const Image& image, const DecodeControl& control) {
  return ResizesToDrawnSize(image.width, image.height, control);
}

// Decoded in full at load; keeps no copy of the file.
class BitmapPicture final : public Picture {
 public:
  explicit BitmapPicture(DecodedBmp bmp) : bmp_(std::move(bmp)) {}

  int32_t Width() const override { return bmp_.image.width; }
  int32_t Height() const override { return bmp_.image.height; }
  const std::vector<PaletteEntry>& Palette() const override { return bmp_.palette; }
  bool IsJpeg() const override { return false; }
  using Picture::Decode;
  void Decode(const DecodeControl& control) override {
    if (resized_ && DrawnSizeAsked(control) && IsDrawnSize(*resized_, control)) return;
    // The old copy goes before a new one is made, so the two are never held together. If
    // ResizeImage throws, Pixels() falls back to the full bitmap.
    resized_.reset();
    if (ResizesTo(bmp_.image, control)) {
      resized_ = std::make_unique<Image>(
          ResizeImage(bmp_.image, control.drawn_width, control.drawn_height, control.keep_going));
    }
  }
  bool IsDecoded() const override { return true; }
  // A reference to the resized copy dies when ReleasePixels, or a Decode that cannot reuse the
  // copy, destroys it.
  const Image& Pixels() const override { return resized_ ? *resized_ : bmp_.image; }
  void ReleasePixels() override { resized_.reset(); }
  std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const override {
    // An empty owner makes this a pointer that frees nothing and keeps nothing alive, which spares
    // copying the full pixels.
    if (!ResizesTo(bmp_.image, control)) return std::shared_ptr<const Image>(std::shared_ptr<void>(), &bmp_.image);
    return std::make_shared<const Image>(
        ResizeImage(bmp_.image, control.drawn_width, control.drawn_height, control.keep_going));
  }

 private:
  DecodedBmp bmp_;
  std::unique_ptr<Image> resized_;
};

// Keeps the compressed file; pixels exist only between Decode and ReleasePixels.
class JpegPicture final : public Picture {
 public:
  JpegPicture(std::vector<uint8_t> bytes, const JpegInfo& info) : bytes_(std::move(bytes)), info_(info) {}

  int32_t Width() const override { return info_.width; }
  int32_t Height() const override { return info_.height; }
  const std::vector<PaletteEntry>& Palette() const override { return no_palette_; }
  bool IsJpeg() const override { return true; }

  using Picture::Decode;
  void Decode(const DecodeControl& control) override {
    // A larger denominator means fewer pixels, so a plain decode at 1/2 also serves a request for
    // 1/4, but not the reverse.
    const int denominator = JpegScaleDenominator(info_.width, info_.height, control.min_width, control.min_height);
    // Resized pixels serve only the same drawn size; others are made again
    // from the file rather than resized twice.
    const bool kept = decoded_ && (resized_ ? DrawnSizeAsked(control) && IsDrawnSize(image_, control)
                                            : denominator >= decoded_denominator_);
    if (!kept) {
      ReleasePixels();  // the old size and the new are never held together
      image_ = DecodeJpeg(bytes_.data(), bytes_.size(), control);  // resized as it decodes
      // Set only once DecodeJpeg has returned: if it throws, the picture stays undecoded and
      // Pixels() refuses.
      decoded_ = true;
      decoded_denominator_ = denominator;
      // Also true when the decoder's own scaling lands on the drawn size; a different size then
      // decodes again.
      resized_ = DrawnSizeAsked(control) && IsDrawnSize(image_, control);
    }
    // Needed above all when unresized pixels were kept for a new drawn size. If the resize throws,
    // image_ still holds them and resized_ stays false, so a later Decode can reuse them.
    if (ResizesTo(image_, control)) {
      image_ = ResizeImage(image_, control.drawn_width, control.drawn_height, control.keep_going);
      resized_ = true;
    }
  }

  bool IsDecoded() const override { return decoded_; }

  const Image& Pixels() const override {
    if (!decoded_) throw std::logic_error("JPEG picture used before Decode()");
    return image_;
  }

  std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const override {
    Image image = DecodeJpeg(bytes_.data(), bytes_.size(), control);
    if (ResizesTo(image, control)) {
      image = ResizeImage(image, control.drawn_width, control.drawn_height, control.keep_going);
    }
    return std::make_shared<const Image>(std::move(image));
  }

  void ReleasePixels() override {
    image_ = Image();  // the move frees the buffer, which clear() would keep
    decoded_ = false;
    resized_ = false;
  }

 private:
  std::vector<uint8_t> bytes_;
  JpegInfo info_;
  Image image_;
  bool decoded_ = false;
  bool resized_ = false;
  int decoded_denominator_ = 1;
  const std::vector<PaletteEntry> no_palette_;
};

}  // namespace

int JpegScaleDenominator(int32_t width, int32_t height, int32_t min_width, int32_t min_height) {
  if (min_width <= 0 && min_height <= 0) return 1;
  // libjpeg rounds a scaled side up.
  for (int denominator : {8, 4, 2}) {
    // Tried from the smallest result up. A 1001 x 601 picture with a minimum of 126 x 76 gives
    // 1008 / 8 = 126 and 608 / 8 = 76, so 8 is chosen; rounding down would give 125 x 75 and
    // settle for 4. The 64-bit sum cannot overflow.
    if ((int64_t{width} + denominator - 1) / denominator >= min_width &&
        (int64_t{height} + denominator - 1) / denominator >= min_height) {
      return denominator;
    }
  }
  return 1;
}

std::unique_ptr<Picture> LoadBitmapPicture(const uint8_t* data, size_t size) {
  return std::make_unique<BitmapPicture>(DecodeBmp(data, size));
}

std::unique_ptr<Picture> LoadJpegPicture(std::vector<uint8_t> bytes) {
  // The header must be read before the move below hands the buffer to the picture.
  const JpegInfo info = ReadJpegHeader(bytes.data(), bytes.size());
  return std::make_unique<JpegPicture>(std::move(bytes), info);
}

std::unique_ptr<Picture> LoadJpegPicture(const uint8_t* data, size_t size) {
  return LoadJpegPicture(std::vector<uint8_t>(data, data + size));
}

}  // namespace diascope
