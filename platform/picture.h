#pragma once
// A slide or title picture: a bitmap decoded at load, or a JPEG whose header is
// read at load and whose pixels are decoded on request.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace diascope {

// Largest picture side. Sides stay far below 46341, so slide geometry in signed
// 32-bit never overflows, and one side's count of 32-bit pixels fits an int.
constexpr int32_t kMaxPictureSide = 32767;

// A file may declare this many pixels whatever its size (256 MiB decoded).
constexpr int64_t kPixelsAnyFileMayDeclare = int64_t{1} << 26;
// Beyond that each stored byte must back at most this many pixels. Huffman JPEG
// spends at least one bit per 8x8 block (512 pixels a byte), photos spend several
// bits per pixel, and RLE bitmaps written by real encoders stay near 128; so only
// a file that declares a size its data cannot fill reaches this.
constexpr int64_t kMaxPixelsPerFileByte = 1024;

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t kFuzzingPixelCap = int64_t{1} << 16;
#endif

// False when a file of file_size bytes declares more pixels than it can back:
// refused before anything that size is allocated.
inline bool DeclaredSizeIsBacked(int64_t width, int64_t height, size_t file_size) {
  const int64_t pixels = width * height;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // Fuzzing builds refuse large pictures here so that every input stays fast;
  // the paths past this check are the same for small pictures.
  if (pixels > kFuzzingPixelCap) return false;
#endif
  if (pixels <= kPixelsAnyFileMayDeclare) return true;
  return uint64_t(pixels) / uint64_t(kMaxPixelsPerFileByte) <= uint64_t(file_size);
}

struct PaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const PaletteEntry& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// Decoded pixels: rows top-down, one 0x00RRGGBB word per pixel, which in memory is
// the B, G, R, X layout of a 32-bit device-independent bitmap.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// How one decode may be steered. keep_going, when set, is asked between pieces
// of the work (a few rows at a time); false gives the decode up with
// EDecodeCancelled. A JPEG is decoded at the smallest of 1/8, 1/4, 1/2 and full
// size whose sides are at least min_width x min_height; 0 x 0 asks full size.
// With a drawn size, pixels are then made exactly that size, so that drawing
// them needs no scaling: averaged down along a direction in which they are
// larger, enlarged smoothly along one in which they are smaller.
struct DecodeControl {
  const std::function<bool()>* keep_going = nullptr;
  int32_t min_width = 0;
  int32_t min_height = 0;
  int32_t drawn_width = 0;
  int32_t drawn_height = 0;
};

// Decoded no smaller than needed for width x height, then made that size.
inline DecodeControl DecodeForDrawing(int32_t width, int32_t height,
                                      const std::function<bool()>* keep_going = nullptr) {
  return DecodeControl{keep_going, width, height, width, height};
}

// Whether pixels of width x height are resized for `control`: only when a
// drawn size is asked and they are not it already.
inline bool ResizesToDrawnSize(int32_t width, int32_t height, const DecodeControl& control) {
  return control.drawn_width > 0 && control.drawn_height > 0 &&
         (width != control.drawn_width || height != control.drawn_height);
}

// The libjpeg scale denominator (1, 2, 4 or 8) for a width x height picture that
// must come out at least min_width x min_height.
int JpegScaleDenominator(int32_t width, int32_t height, int32_t min_width, int32_t min_height);

class Picture {
 public:
  virtual ~Picture() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Empty for a true-colour picture.
  virtual const std::vector<PaletteEntry>& Palette() const = 0;
  virtual bool IsJpeg() const = 0;
  // Makes Pixels() valid. A JPEG decodes here and throws EPictureError on damage;
  // a bitmap has its pixels since loading. Pixels() may then be smaller than
  // Width() x Height() when the control allows it, or larger when it asks a
  // larger drawn size; a JPEG already decoded at least as large as asked is
  // kept, and pixels already made at the drawn size asked are kept. Resizing
  // may be given up with EDecodeCancelled.
  void Decode() { Decode(DecodeControl{}); }
  virtual void Decode(const DecodeControl& control) = 0;
  virtual bool IsDecoded() const = 0;
  // Only after Decode().
  virtual const Image& Pixels() const = 0;
  // Drops decoded pixels that can be made again by Decode() (a JPEG's, and a
  // bitmap's resized copy), so a long show holds a bounded number of decoded
  // slides.
  virtual void ReleasePixels() = 0;
  // Pixels decoded as control asks, as Decode() would make them, without
  // touching this picture's own: several threads may ask at once, each at a
  // size of its own. The result may point into the picture and lives no longer
  // than it. Throws what Decode() throws.
  virtual std::shared_ptr<const Image> DecodeShared(const DecodeControl& control) const = 0;
};

// Both throw EPictureError with the decoder's message when the data is refused.
// The bitmap is decoded at once and keeps no copy of the file bytes.
std::unique_ptr<Picture> LoadBitmapPicture(const uint8_t* data, size_t size);
// The JPEG keeps the file bytes and reads only its header here.
std::unique_ptr<Picture> LoadJpegPicture(const uint8_t* data, size_t size);
// The same, taking over the buffer instead of copying it.
std::unique_ptr<Picture> LoadJpegPicture(std::vector<uint8_t> bytes);

}  // namespace diascope
