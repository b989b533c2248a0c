#include "tools/lib/imaging_library.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace diascope {

void StartImagingLibrary() {
  static std::once_flag started;
  std::call_once(started, [] {
    if (VIPS_INIT("diascope-pack") != 0) throw std::runtime_error("the imaging library did not start");
    vips_cache_set_max(0);  // each picture is read once
    // Its warnings repeat what its errors say; the packer reports those.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                      nullptr);
  });
}

std::string VipsReason(const vips::VError& error) {
  std::string message = error.what();
  vips_error_clear();
  return message.empty() ? "no reason given" : message;
}

vips::VImage ImageToVips(const Image& image) {
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(image.pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(image.pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(image.pixels[i]);
  }
  // Copied into the library's own memory before rgb goes.
  VipsImage* copy =
      vips_image_new_from_memory_copy(rgb.data(), rgb.size(), image.width, image.height, 3, VIPS_FORMAT_UCHAR);
  if (!copy) throw vips::VError();
  return vips::VImage(copy).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace diascope
