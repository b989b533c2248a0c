#pragma once
// Pictures made by libvips for the conversion tests.
#include <vips/vips8>

#include <cstdint>
#include <vector>

namespace diascope {

// The picture encoded as the suffix says (".png", ".jpg[Q=95]").
inline std::vector<uint8_t> Save(const vips::VImage& image, const char* suffix) {
  void* data = nullptr;
  size_t size = 0;
  image.write_to_buffer(suffix, &data, &size);
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  g_free(data);
  return bytes;
}

}  // namespace diascope
