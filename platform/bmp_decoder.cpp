#include "platform/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/exception.h"

namespace diascope {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;     // OS/2 1.x: 16-bit sides, 3-byte colours
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kOs2V2MinSize = 16;       // OS/2 2.x headers may stop at any field
constexpr size_t kOs2V2MaxSize = 64;

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitfields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitfields = 6,
};

[[noreturn]] void Refuse(const char* message) { throw EPictureError(message); }

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Header {
  int32_t width = 0;
  int32_t height = 0;  // always positive; top_down tells the row order
  bool top_down = false;
  uint16_t bit_count = 0;
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  size_t colour_size = 4;     // bytes per colour table entry
  size_t colour_table = 0;    // file offset of the colour table
  std::array<uint32_t, 3> masks{};  // red, green, blue
  uint32_t pixel_offset = 0;
};

// Reads the file header and whichever info header follows, up to the colour table.
Header ReadHeader(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') Refuse("Not a bitmap file");
  if (size < kFileHeaderSize + 4) Refuse("Bitmap file truncated");
  Header h;
  h.pixel_offset = U32(data + 10);
  const uint8_t* info = data + kFileHeaderSize;
  const uint32_t info_size = U32(info);
  const bool windows_header = info_size == 40 || info_size == 52 || info_size == 56 ||
                              info_size == 108 || info_size == 124;
  const bool os2_v2_header = !windows_header && info_size >= kOs2V2MinSize &&
                             info_size <= kOs2V2MaxSize && info_size % 2 == 0;
  if (info_size != kCoreHeaderSize && !windows_header && !os2_v2_header) {
    Refuse("Unsupported bitmap header");
  }
  if (size - kFileHeaderSize < info_size) Refuse("Bitmap file truncated");
  size_t table = kFileHeaderSize + info_size;

  uint16_t planes = 0;
  if (info_size == kCoreHeaderSize) {
    h.width = U16(info + 4);
    h.height = U16(info + 6);
    planes = U16(info + 8);
    h.bit_count = U16(info + 10);
    h.colour_size = 3;
  } else {
    // An OS/2 2.x header shorter than 40 bytes leaves the missing fields zero.
    uint8_t fields[kInfoHeaderSize] = {};
    std::memcpy(fields, info, std::min<size_t>(info_size, kInfoHeaderSize));
    const int32_t width = int32_t(U32(fields + 4));
    const int32_t height = int32_t(U32(fields + 8));
    planes = U16(fields + 12);
    h.bit_count = U16(fields + 14);
    h.compression = U32(fields + 16);
    h.colours_used = U32(fields + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN) Refuse("Bitmap dimensions not valid");
    h.width = width;
    h.top_down = height < 0;
    h.height = h.top_down ? -height : height;
    // OS/2 2.x numbers its Huffman and RLE24 schemes where Windows has bit fields.
    if (os2_v2_header && h.compression >= kBitfields) Refuse("Unsupported bitmap compression");
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
      if (info_size >= 52) {
        for (size_t i = 0; i < 3; ++i) h.masks[i] = U32(info + 40 + 4 * i);
      } else {
        const size_t mask_bytes = h.compression == kBitfields ? 12 : 16;
        if (size - table < mask_bytes) Refuse("Bitmap file truncated");
        for (size_t i = 0; i < 3; ++i) h.masks[i] = U32(data + table + 4 * i);
        table += mask_bytes;
      }
    }
  }
  h.colour_table = table;

  if (h.width == 0 || h.height == 0) Refuse("Bitmap dimensions not valid");
  if (h.width > kMaxPictureSide || h.height > kMaxPictureSide) Refuse("Bitmap dimensions too large");
  if (!DeclaredSizeIsBacked(h.width, h.height, size)) Refuse("Bitmap dimensions too large for its data");
  if (planes != 1) Refuse("Bitmap plane count not valid");

  switch (h.compression) {
    case kRgb:
      switch (h.bit_count) {
        case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
        default: Refuse("Unsupported bitmap bit count");
      }
      break;
    case kRle8:
    case kRle4:
      if (h.bit_count != (h.compression == kRle8 ? 8 : 4)) {
        Refuse("Bitmap compression does not match its bit count");
      }
      // Run-length data always builds the picture from the bottom row up.
      if (h.top_down) Refuse("Compressed bitmap cannot be top-down");
      break;
    case kBitfields:
    case kAlphaBitfields:
      if (h.bit_count != 16 && h.bit_count != 32) {
        Refuse("Bitmap compression does not match its bit count");
      }
      break;
    default:
      Refuse("Unsupported bitmap compression");
  }

  if (h.pixel_offset < table) Refuse("Bitmap pixel offset not valid");
  if (h.pixel_offset >= size) Refuse("Bitmap file truncated");
  return h;
}

// The colour table entries the pixels may index: as many as declared (all that
// the bit count can address when none are), but only those before the pixels.
std::vector<PaletteEntry> ReadPalette(const uint8_t* data, const Header& h) {
  if (h.bit_count > 8) return {};
  const size_t addressable = size_t{1} << h.bit_count;
  size_t count = h.colours_used == 0 ? addressable : std::min<size_t>(h.colours_used, addressable);
  count = std::min(count, (h.pixel_offset - h.colour_table) / h.colour_size);
  std::vector<PaletteEntry> palette(count);
  const uint8_t* p = data + h.colour_table;
  for (PaletteEntry& entry : palette) {
    entry.blue = p[0];
    entry.green = p[1];
    entry.red = p[2];
    p += h.colour_size;
  }
  return palette;
}

// Colour for every index a pixel can hold; an index past the table shows black.
std::array<uint32_t, 256> IndexColours(const std::vector<PaletteEntry>& palette) {
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < palette.size() && i < colours.size(); ++i) {
    colours[i] = uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue;
  }
  return colours;
}

// One colour channel of a bit-field pixel, scaled to 0..255 with rounding so that
// a full field gives 255 whatever its width.
class Channel {
 public:
  explicit Channel(uint32_t mask) {
    if (mask == 0) return;
    while ((mask & 1) == 0) {
      mask >>= 1;
      ++shift_;
    }
    if ((mask & (mask + 1)) != 0) Refuse("Bitmap colour masks not valid");
    max_ = mask;
  }
  uint32_t Value(uint32_t pixel) const {
    if (max_ == 0) return 0;
    const uint64_t v = (pixel >> shift_) & max_;
    return uint32_t((v * 255 + max_ / 2) / max_);
  }

 private:
  uint32_t shift_ = 0;
  uint32_t max_ = 0;
};

uint32_t* DestRow(Image& image, const Header& h, int32_t file_row) {
  const int32_t y = h.top_down ? file_row : h.height - 1 - file_row;
  return image.pixels.data() + size_t(y) * size_t(h.width);
}

// Sides are capped far below 2^32 / 32, so these products cannot overflow.
uint64_t UncompressedStride(const Header& h) { return (uint64_t(h.width) * h.bit_count + 31) / 32 * 4; }

// Before the pixels are allocated, so a short file cannot make us allocate for
// rows it does not hold. The last row's padding may be missing without losing a
// pixel.
void CheckUncompressedSize(size_t available, const Header& h) {
  const uint64_t row_bytes = (uint64_t(h.width) * h.bit_count + 7) / 8;
  if (UncompressedStride(h) * uint64_t(h.height - 1) + row_bytes > available) Refuse("Bitmap file truncated");
}

void DecodeUncompressed(const uint8_t* bits, const Header& h, const std::vector<PaletteEntry>& palette,
                        Image& image) {
  const uint64_t stride = UncompressedStride(h);

  const std::array<uint32_t, 256> colours = IndexColours(palette);
  std::array<uint32_t, 3> masks = h.masks;
  if (h.compression == kRgb) {
    masks = h.bit_count == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                              : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  const bool plain_32 = h.bit_count == 32 && masks[0] == 0xFF0000 && masks[1] == 0x00FF00 &&
                        masks[2] == 0x0000FF;

  for (int32_t row = 0; row < h.height; ++row) {
    const uint8_t* src = bits + stride * uint64_t(row);
    uint32_t* dst = DestRow(image, h, row);
    switch (h.bit_count) {
      case 1:
      case 2:
      case 4: {
        const int per_byte = 8 / h.bit_count;
        const uint32_t index_mask = (1u << h.bit_count) - 1;
        for (int32_t x = 0; x < h.width; ++x) {
          const int shift = 8 - h.bit_count * (x % per_byte + 1);
          dst[x] = colours[(src[x / per_byte] >> shift) & index_mask];
        }
        break;
      }
      case 8:
        for (int32_t x = 0; x < h.width; ++x) dst[x] = colours[src[x]];
        break;
      case 24:
        for (int32_t x = 0; x < h.width; ++x, src += 3) {
          dst[x] = uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        }
        break;
      case 16:
        for (int32_t x = 0; x < h.width; ++x, src += 2) {
          const uint32_t p = U16(src);
          dst[x] = red.Value(p) << 16 | green.Value(p) << 8 | blue.Value(p);
        }
        break;
      case 32:
        for (int32_t x = 0; x < h.width; ++x, src += 4) {
          const uint32_t p = U32(src);
          dst[x] = plain_32 ? p & 0xFFFFFF : red.Value(p) << 16 | green.Value(p) << 8 | blue.Value(p);
        }
        break;
    }
  }
}

// Run-length data: pairs (count, index) or escapes 0,0 end of line, 0,1 end of
// bitmap, 0,2,dx,dy move, 0,n absolute run of n indexes padded to 16 bits.
// Pixels the data never sets keep index 0. Runs past a row's end or moves past
// the top are cut off, as on screen; the data running out first is a truncation.
void DecodeRle(const uint8_t* bits, size_t available, const Header& h,
               const std::vector<PaletteEntry>& palette, Image& image) {
  const std::array<uint32_t, 256> colours = IndexColours(palette);
  std::fill(image.pixels.begin(), image.pixels.end(), colours[0]);
  const bool four_bit = h.compression == kRle4;
  size_t pos = 0;
  int64_t x = 0;
  int64_t row = 0;  // file row, 0 at the bottom
  auto put = [&](uint32_t index) {
    if (x < h.width && row < h.height) DestRow(image, h, int32_t(row))[x] = colours[index];
    ++x;
  };
  while (row < h.height) {
    if (available - pos < 2) Refuse("Bitmap file truncated");
    const uint8_t count = bits[pos];
    const uint8_t value = bits[pos + 1];
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        put(four_bit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
      continue;
    }
    if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (available - pos < 2) Refuse("Bitmap file truncated");
      x += bits[pos];
      row += bits[pos + 1];
      pos += 2;
    } else {
      const size_t data_bytes = four_bit ? (value + 1u) / 2 : value;
      const size_t padded = (data_bytes + 1) & ~size_t{1};
      if (available - pos < data_bytes) Refuse("Bitmap file truncated");
      for (int i = 0; i < value; ++i) {
        put(four_bit ? (i % 2 == 0 ? bits[pos + i / 2] >> 4 : bits[pos + i / 2] & 0x0F)
                     : bits[pos + i]);
      }
      pos += std::min(padded, available - pos);
    }
  }
}

}  // namespace

DecodedBmp DecodeBmp(const uint8_t* data, size_t size) {
  const Header h = ReadHeader(data, size);
  DecodedBmp result;
  result.palette = ReadPalette(data, h);
  const uint8_t* bits = data + h.pixel_offset;
  const size_t available = size - h.pixel_offset;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (!rle) CheckUncompressedSize(available, h);
  // ReadHeader capped both sides and tied their product to the file size; memory
  // the machine cannot give throws std::bad_alloc.
  Image& image = result.image;
  image.width = h.width;
  image.height = h.height;
  image.pixels.assign(size_t(h.width) * size_t(h.height), 0);
  if (rle) {
    DecodeRle(bits, available, h, result.palette, image);
  } else {
    DecodeUncompressed(bits, h, result.palette, image);
  }
  return result;
}

}  // namespace diascope
