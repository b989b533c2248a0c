#pragma once
// What a picture file is and whether it is whole, read from its bytes alone:
// its kind from its first bytes, its EXIF orientation, and a cut found by
// walking its structure. All of it reads untrusted data and checks every
// offset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace diascope {

// "JPEG", "BMP", "PNG", "GIF", "TIFF", "WebP", "HEIC" or "AVIF"; empty when
// the first bytes are none of these.
std::string PictureFormatName(const uint8_t* data, size_t size);

// The EXIF orientation (1 to 8) of a JPEG (its APP1 Exif segment), a TIFF
// (its first directory), a PNG (its eXIf chunk) or a WebP (its EXIF chunk); 1
// when there is none or it is not one of those.
int ExifOrientation(const uint8_t* data, size_t size);

// When the picture was taken, "YYYY:MM:DD HH:MM:SS" in the camera's own
// time, from its EXIF (read where ExifOrientation reads); empty when it has
// none or it is not a date.
std::string ExifDateTaken(const uint8_t* data, size_t size);

// The orientation read from a TIFF structure ("II*\0" or "MM\0*" at data).
int TiffOrientation(const uint8_t* data, size_t size);

// In plain words, how a picture ends before its end: a JPEG's end marker, a
// PNG's end chunk, a GIF's trailer, the length a WebP's header gives, the
// strips or tiles of a TIFF's first directory, the last box of a HEIC or
// AVIF; empty when it is whole, or for other kinds. Linear in the size, with
// no decoding.
std::string CutShort(const uint8_t* data, size_t size);

// A picture's side turned by its orientation: 5 to 8 turn it a quarter.
inline bool TurnsQuarter(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace diascope
