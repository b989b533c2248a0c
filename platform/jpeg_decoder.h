#pragma once
// JPEG header reading and decoding through libjpeg-turbo.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace diascope {

struct JpegInfo {
  int32_t width = 0;
  int32_t height = 0;
  int components = 0;
  bool progressive = false;
};

// Reads only the header. Throws EPictureError with libjpeg's own message on damage,
// and refuses sides beyond kMaxPictureSide and sizes the file cannot back
// (DeclaredSizeIsBacked).
JpegInfo ReadJpegHeader(const uint8_t* data, size_t size);

// Decodes to 0x00RRGGBB pixels (grey, RGB/YCbCr, CMYK/YCCK, progressive).
// Throws EPictureError with libjpeg's message on errors; memory and scan counts
// are capped so that a small file cannot demand gigabytes or minutes.
// Data that ends early or is damaged but lets libjpeg go on still decodes (missing
// rows are grey); damage, when given, then says in plain words what is missing,
// and is empty for an intact file.
Image DecodeJpeg(const uint8_t* data, size_t size, std::string* damage = nullptr);
// The same at the scale the control asks (JpegScaleDenominator), asking its
// keep_going between row batches and scans: false throws EDecodeCancelled.
// With a drawn size the result is that size: rows are shrunk by area as they
// are decoded along a direction in which they are larger, so the decoded size
// is never held, then enlarged smoothly along one in which they are smaller.
Image DecodeJpeg(const uint8_t* data, size_t size, const DecodeControl& control, std::string* damage = nullptr);

}  // namespace diascope
