#pragma once
// What the packer's conversions and previews share of the imaging library
// (native build only).
#include <vips/vips8>

#include <string>

#include "platform/picture.h"

namespace diascope {

// Starts the library once per process; throws std::runtime_error if it cannot.
void StartImagingLibrary();

// The library's reason for `error` ("no reason given" when it names none),
// its error buffer cleared for the next call.
std::string VipsReason(const vips::VError& error);

// A copy of pixels (0x00RRGGBB) as an 8-bit sRGB picture of three bands.
vips::VImage ImageToVips(const Image& image);

}  // namespace diascope
