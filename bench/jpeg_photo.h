#pragma once
// The picture the JPEG decode benchmarks share: a file named by the environment
// variable DIASCOPE_JPEG_BENCH_FILE (bench/jpeg_ratio.sh makes a 12-megapixel q90
// plasma), or else a photo-like 4000 x 3000 picture encoded here at quality 90.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace diascope::bench {

inline std::vector<uint8_t> ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Smooth shapes plus fine noise, so both the DC and the high AC coefficients carry
// data as in a photograph.
inline std::vector<uint8_t> MakePhotoLikeJpeg(int width, int height, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  uint32_t noise = 12345;
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 27) - 16;
      const int a = ((x * 7 + y * 3) >> 4) & 0xFF, b = ((x ^ y) >> 3) & 0xFF, c = ((x * x + y * y) >> 12) & 0xFF;
      const int v[3] = {a + grain, b + grain, c + grain};
      for (int k = 0; k < 3; ++k) row[size_t(x) * 3 + size_t(k)] = uint8_t(v[k] < 0 ? 0 : v[k] > 255 ? 255 : v[k]);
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

inline std::vector<uint8_t> BenchPhoto() {
  if (const char* path = std::getenv("DIASCOPE_JPEG_BENCH_FILE")) {
    std::vector<uint8_t> file = ReadWholeFile(path);
    if (!file.empty()) return file;
    std::fprintf(stderr, "cannot read %s; using the built-in picture\n", path);
  }
  return MakePhotoLikeJpeg(4000, 3000, 90);
}

}  // namespace diascope::bench
