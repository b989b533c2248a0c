#pragma once
// What the packer's conversions and previews share of the imaging library
// (native build only).
#include <vips/vips8>

#include "platform/picture.h"

namespace diascope {

// Starts the library once per process; throws std::runtime_error if it cannot.
void StartImagingLibrary();

// A copy of pixels (0x00RRGGBB) as an 8-bit sRGB picture of three bands.
vips::VImage ImageToVips(const Image& image);

}  // namespace diascope
