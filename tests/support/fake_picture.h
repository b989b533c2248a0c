#pragma once
// A Picture double with distinct pixel values, a decode counter and an optional
// failing decode. Counters are only read after the drawing thread has ended.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/picture.h"

namespace diascope::test {

// How many pictures sharing it hold pixels at once, and the peak of that.
struct DecodedCount {
  int now = 0;
  int peak = 0;
};

class FakePicture : public Picture {
 public:
  // A bitmap is decoded from the start; a JPEG only after Decode().
  FakePicture(int32_t width, int32_t height, bool jpeg = false, uint32_t seed = 1,
              std::vector<PaletteEntry> palette = {}, DecodedCount* counter = nullptr)
      : width_(width), height_(height), jpeg_(jpeg), seed_(seed), palette_(std::move(palette)), counter_(counter) {
    if (!jpeg_) MakePixels();
  }

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  const std::vector<PaletteEntry>& Palette() const override { return palette_; }
  bool IsJpeg() const override { return jpeg_; }
  using Picture::Decode;
  void Decode(const DecodeControl& control) override {
    last_control = control;
    if (decoded_) return;
    ++decode_count;
    if (fail_decode) throw EPictureError("Corrupt JPEG data");
    if (before_decode) before_decode();
    // One piece check, as a real decoder makes many.
    if (control.keep_going && !(*control.keep_going)()) throw EDecodeCancelled();
    MakePixels();
  }
  bool IsDecoded() const override { return decoded_; }
  const Image& Pixels() const override { return image_; }
  void ReleasePixels() override {
    if (!jpeg_ || !decoded_) return;
    image_.pixels.clear();
    image_.pixels.shrink_to_fit();
    decoded_ = false;
    if (counter_) --counter_->now;
  }

  std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const override {
    ++shared_decodes;
    if (fail_decode) throw EPictureError("Corrupt JPEG data");
    if (control.keep_going && !(*control.keep_going)()) throw EDecodeCancelled();
    auto image = std::make_shared<Image>();
    image->width = control.drawn_width > 0 ? control.drawn_width : width_;
    image->height = control.drawn_height > 0 ? control.drawn_height : height_;
    image->pixels.resize(size_t(image->width) * size_t(image->height));
    for (int32_t y = 0; y < image->height; ++y)
      for (int32_t x = 0; x < image->width; ++x)
        image->pixels[size_t(y) * size_t(image->width) + size_t(x)] = PixelValue(seed_, x, y, image->width);
    return image;
  }

  // Never black (the fill) nor the test canvases' backgrounds.
  static uint32_t PixelValue(uint32_t seed, int32_t x, int32_t y, int32_t width) {
    return 0x800000u | ((seed * 0x10000u + uint32_t(y) * uint32_t(width) + uint32_t(x)) & 0x7FFFFFu);
  }

  int decode_count = 0;
  mutable std::atomic<int> shared_decodes{0};
  bool fail_decode = false;
  DecodeControl last_control;
  std::function<void()> before_decode;  // runs on the decoding thread

 private:
  void MakePixels() {
    image_.width = width_;
    image_.height = height_;
    image_.pixels.resize(size_t(width_) * size_t(height_));
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) image_.pixels[size_t(y) * size_t(width_) + size_t(x)] = PixelValue(seed_, x, y, width_);
    decoded_ = true;
    if (counter_) {
      ++counter_->now;
      counter_->peak = std::max(counter_->peak, counter_->now);
    }
  }

  int32_t width_;
  int32_t height_;
  bool jpeg_;
  uint32_t seed_;
  std::vector<PaletteEntry> palette_;
  DecodedCount* counter_;
  Image image_;
  bool decoded_ = false;
};

}  // namespace diascope::test
