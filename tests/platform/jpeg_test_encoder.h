#pragma once
// Makes JPEG files for the tests with libjpeg's own encoder, so no sample files
// are needed.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace diascope::testing {

enum class JpegKind { kGrey, kYCbCr, kRgb, kCmyk, kYcck };

struct JpegOptions {
  JpegKind kind = JpegKind::kYCbCr;
  int width = 64;
  int height = 48;
  int quality = 95;
  bool progressive = false;
  bool arithmetic = false;
  int restart_rows = 0;  // restart marker every this many MCU rows
  bool full_chroma = false;  // colour at full resolution (4:4:4)
  // kCmyk: every pixel these C, M, Y, K bytes as stored, instead of the test picture.
  std::optional<std::array<uint8_t, 4>> flat_cmyk;
  // kCmyk without the Adobe marker: the bytes are inks (0 = none), not inverted.
  bool plain_inks = false;
};

// A smooth picture that JPEG keeps close: red across, green down, blue diagonal.
inline uint32_t TestPixel(int x, int y, int width, int height) {
  const uint32_t r = uint32_t(x * 255 / (width > 1 ? width - 1 : 1));
  const uint32_t g = uint32_t(y * 255 / (height > 1 ? height - 1 : 1));
  const uint32_t b = uint32_t((x + y) * 255 / (width + height > 2 ? width + height - 2 : 1));
  return (r << 16) | (g << 8) | b;
}

inline uint8_t TestGrey(int x, int y, int width, int height) {
  const uint32_t p = TestPixel(x, y, width, height);
  return uint8_t(((p >> 16) + ((p >> 8) & 0xFF)) / 2);
}

// Adobe-style CMYK as stored (inverted inks): C, M, Y carry the red, green and
// blue levels, K darkens by row. The RGB a decoder should give is
// channel * K / 255.
inline void TestCmyk(int x, int y, int width, int height, uint8_t out[4]) {
  const uint32_t p = TestPixel(x, y, width, height);
  out[0] = uint8_t(p >> 16);
  out[1] = uint8_t(p >> 8);
  out[2] = uint8_t(p);
  out[3] = uint8_t(255 - y * 127 / (height > 1 ? height - 1 : 1));
}

inline uint32_t ExpectedPixel(JpegKind kind, int x, int y, int width, int height) {
  if (kind == JpegKind::kGrey) {
    const uint32_t v = TestGrey(x, y, width, height);
    return (v << 16) | (v << 8) | v;
  }
  if (kind == JpegKind::kCmyk || kind == JpegKind::kYcck) {
    uint8_t c[4];
    TestCmyk(x, y, width, height, c);
    const uint32_t r = (c[0] * c[3] + 127) / 255, g = (c[1] * c[3] + 127) / 255, b = (c[2] * c[3] + 127) / 255;
    return (r << 16) | (g << 8) | b;
  }
  return TestPixel(x, y, width, height);
}

inline std::vector<uint8_t> EncodeTestJpeg(const JpegOptions& o) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);  // our own valid input: a failure ends the test run
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(o.width);
  info.image_height = JDIMENSION(o.height);
  int channels = 3;
  switch (o.kind) {
    case JpegKind::kGrey:
      info.in_color_space = JCS_GRAYSCALE;
      channels = 1;
      break;
    case JpegKind::kYCbCr:
    case JpegKind::kRgb:
      info.in_color_space = JCS_RGB;
      break;
    case JpegKind::kCmyk:
    case JpegKind::kYcck:
      info.in_color_space = JCS_CMYK;
      channels = 4;
      break;
  }
  info.input_components = channels;
  jpeg_set_defaults(&info);
  if (o.kind == JpegKind::kRgb) jpeg_set_colorspace(&info, JCS_RGB);
  if (o.kind == JpegKind::kYcck) jpeg_set_colorspace(&info, JCS_YCCK);
  if (o.plain_inks) info.write_Adobe_marker = FALSE;
  jpeg_set_quality(&info, o.quality, TRUE);
  if (o.full_chroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (o.progressive) jpeg_simple_progression(&info);
  info.arith_code = o.arithmetic ? TRUE : FALSE;
  info.restart_in_rows = o.restart_rows;
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(o.width) * size_t(channels));
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < o.width; ++x) {
      uint8_t* p = &row[size_t(x) * size_t(channels)];
      if (channels == 1) {
        p[0] = TestGrey(x, y, o.width, o.height);
      } else if (channels == 4 && o.flat_cmyk) {
        std::copy(o.flat_cmyk->begin(), o.flat_cmyk->end(), p);
      } else if (channels == 4) {
        TestCmyk(x, y, o.width, o.height, p);
      } else {
        const uint32_t v = TestPixel(x, y, o.width, o.height);
        p[0] = uint8_t(v >> 16);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> file(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return file;
}

// Offset of the first header segment with this marker code (walking the segments
// from the start, so entropy data is never mistaken for a marker), or 0 when no
// such segment comes before the first scan's data.
inline size_t FindSegment(const std::vector<uint8_t>& file, uint8_t code) {
  size_t i = 2;
  while (i + 4 <= file.size() && file[i] == 0xFF) {
    if (file[i + 1] == code) return i;
    if (file[i + 1] == 0xDA) return 0;
    i += 2 + (size_t(file[i + 2]) << 8 | file[i + 3]);
  }
  return 0;
}

// Offset just past the first scan's header: where its entropy data begins.
inline size_t ScanDataStart(const std::vector<uint8_t>& file) {
  const size_t sos = FindSegment(file, 0xDA);
  return sos + 2 + (size_t(file[sos + 2]) << 8 | file[sos + 3]);
}

}  // namespace diascope::testing
