/*
 * Encodes a picture as the bytes of a BMP, in the smallest of the forms it knows that the colours
 * allow. EncodeBmp counts the distinct colours first: above 256 the pixels are written as 24-bit
 * values, otherwise as indexes into a colour table. Indexed rows are run-length coded, then redone
 * plain if that saves nothing. They are built before the headers, which must state their size.
 */
#include "tools/lib/bmp_writer.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace diascope {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kRle8 = 1;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::vector<uint8_t> Headers(const Image& image, uint16_t bit_count, uint32_t compression, uint32_t colours,
                             uint32_t pixel_bytes) {
  // Pixels start after both headers and the table: 54 with no colours, 14 + 40 + 1024 = 1078 with
  // 256.
  const uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + colours * 4;
  std::vector<uint8_t> out;
  out.reserve(offset + pixel_bytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + pixel_bytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, kInfoHeaderBytes);
  Put32(out, uint32_t(image.width));
  Put32(out, uint32_t(image.height));  // positive: bottom row first
  Put16(out, 1);
  Put16(out, bit_count);
  Put32(out, compression);
  Put32(out, pixel_bytes);
  Put32(out, 2835);  // 72 DPI
  Put32(out, 2835);
  Put32(out, colours);
  Put32(out, 0);
  return out;
}

// Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 =
// 16 bytes, one of them padding.
size_t RowBytes(int32_t width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

std::vector<uint8_t> Encode24(const Image& image) {
  const size_t row_bytes = RowBytes(image.width, 24);
  std::vector<uint8_t> out = Headers(image, 24, 0, 0, uint32_t(row_bytes * size_t(image.height)));
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.At(x, y);
      // Lowest byte first, so 0xRRGGBB is stored as blue, green, red; the top byte is dropped.
      out.push_back(uint8_t(c));
      out.push_back(uint8_t(c >> 8));
      out.push_back(uint8_t(c >> 16));
    }
    out.resize(start + row_bytes, 0);
  }
  return out;
}

// Rows of colour indexes, bottom row first: plain (padded to four bytes) or
// run-length coded, each row ended by a line end and the last by the bitmap's.
std::vector<uint8_t> IndexRows(const Image& image, const std::unordered_map<uint32_t, uint8_t>& index, bool rle) {
  std::vector<uint8_t> rows;
  const size_t row_bytes = RowBytes(image.width, 8);
  for (int32_t y = image.height - 1; y >= 0; --y) {
    if (!rle) {
      const size_t start = rows.size();
      for (int32_t x = 0; x < image.width; ++x) rows.push_back(index.at(image.At(x, y) & 0xFFFFFF));
      rows.resize(start + row_bytes, 0);
      continue;
    }
    for (int32_t x = 0; x < image.width;) {
      const uint8_t value = index.at(image.At(x, y) & 0xFFFFFF);
      // The count must fit one byte, so 300 equal pixels become the pairs 255, v and 45, v.
      int32_t run = 1;
      while (x + run < image.width && run < 255 && index.at(image.At(x + run, y) & 0xFFFFFF) == value) ++run;
      rows.push_back(uint8_t(run));
      rows.push_back(value);
      x += run;
    }
    // A count of 0 marks an escape, which no run can produce since runs start at 1.
    rows.push_back(0);
    rows.push_back(y == 0 ? 1 : 0);
  }
  return rows;
}

// The number of distinct colours, counted up to limit + 1.
size_t CountColours(const Image& image, size_t limit) {
  std::unordered_set<uint32_t> seen;
  for (uint32_t pixel : image.pixels) {
    if (seen.insert(pixel & 0xFFFFFF).second && seen.size() > limit) break;
  }
  return seen.size();
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Image& image) {
  if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("empty picture");
  if (CountColours(image, 256) > 256) return Encode24(image);
  std::vector<uint32_t> table;
  std::unordered_map<uint32_t, uint8_t> index;
  for (uint32_t pixel : image.pixels) {
    // The index is the table's size before the push, so it equals the colour's position; a
    // repeated colour changes neither. At most 256 colours get here, so it fits a byte.
    if (index.emplace(pixel & 0xFFFFFF, uint8_t(table.size())).second) table.push_back(pixel & 0xFFFFFF);
  }
  std::vector<uint8_t> rows = IndexRows(image, index, true);
  uint32_t compression = kRle8;
  // Without repeats a run costs two bytes per pixel: four different pixels in one row take 10
  // bytes against 4 plain. A tie goes to plain rows.
  if (rows.size() >= RowBytes(image.width, 8) * size_t(image.height)) {
    rows = IndexRows(image, index, false);
    compression = 0;
  }
  std::vector<uint8_t> out = Headers(image, 8, compression, uint32_t(table.size()), uint32_t(rows.size()));
  for (uint32_t colour : table) {
    out.push_back(uint8_t(colour));
    out.push_back(uint8_t(colour >> 8));
    out.push_back(uint8_t(colour >> 16));
    out.push_back(0);
  }
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

}  // namespace diascope
