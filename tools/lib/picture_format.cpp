#include "tools/lib/picture_format.h"

#include <cstring>

namespace diascope {
namespace {

bool StartsWith(const uint8_t* data, size_t size, size_t at, const char* text) {
  const size_t n = std::strlen(text);
  return size >= at && size - at >= n && std::memcmp(data + at, text, n) == 0;
}

uint32_t Big16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

// Markers that stand alone, without a length: TEM, RST0-7, SOI, EOI.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9); }

constexpr uint8_t kStartOfScan = 0xDA, kEndOfImage = 0xD9, kApp1 = 0xE1;

// Walks a JPEG's segments from after SOI. `segment` gets each one's marker
// and body and returns true to stop. Returns the offset of the first byte of
// scan data after SOS, or 0 when the data ends first or is not markers.
template <typename Segment>
size_t WalkJpegHeader(const uint8_t* data, size_t size, Segment segment) {
  size_t at = 2;
  while (at < size) {
    if (data[at] != 0xFF) return 0;
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) return 0;
    const uint8_t marker = data[at++];
    if (StandsAlone(marker)) {
      if (marker == kEndOfImage) return 0;
      continue;
    }
    if (size - at < 2) return 0;
    const size_t length = Big16(data + at);
    if (length < 2 || length > size - at) return 0;
    if (segment(marker, data + at + 2, length - 2)) return 0;
    at += length;
    if (marker == kStartOfScan) return at;
  }
  return 0;
}

}  // namespace

std::string PictureFormatName(const uint8_t* data, size_t size) {
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "JPEG";
  if (StartsWith(data, size, 0, "BM")) return "BMP";
  if (StartsWith(data, size, 0, "\x89PNG\r\n\x1a\n")) return "PNG";
  if (StartsWith(data, size, 0, "GIF87a") || StartsWith(data, size, 0, "GIF89a")) return "GIF";
  if (StartsWith(data, size, 0, "II*") || StartsWith(data, size, 0, "MM")) {
    if (size >= 4 && (data[0] == 'I' ? data[3] == 0 : data[2] == 0 && data[3] == '*')) return "TIFF";
  }
  if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WEBP")) return "WebP";
  if (StartsWith(data, size, 4, "ftyp")) {
    if (StartsWith(data, size, 8, "avif") || StartsWith(data, size, 8, "avis")) return "AVIF";
    for (const char* brand : {"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1"}) {
      if (StartsWith(data, size, 8, brand)) return "HEIC";
    }
  }
  return "";
}

int TiffOrientation(const uint8_t* data, size_t size) {
  if (size < 8) return 1;
  const bool little = data[0] == 'I' && data[1] == 'I';
  if (!little && !(data[0] == 'M' && data[1] == 'M')) return 1;
  const auto u16 = [&](size_t at) { return little ? uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 : Big16(data + at); };
  const auto u32 = [&](size_t at) { return little ? u16(at) | u16(at + 2) << 16 : Big32(data + at); };
  if (u16(2) != 42) return 1;
  const size_t directory = u32(4);
  if (directory < 8 || directory > size - 2) return 1;
  const size_t entries = u16(directory);
  if (entries > (size - directory - 2) / 12) return 1;
  constexpr uint32_t kOrientationTag = 0x0112, kShort = 3;
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (u16(entry) != kOrientationTag) continue;
    if (u16(entry + 2) != kShort || u32(entry + 4) != 1) return 1;
    const uint32_t value = u16(entry + 8);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

int ExifOrientation(const uint8_t* data, size_t size) {
  const std::string format = PictureFormatName(data, size);
  if (format == "TIFF") return TiffOrientation(data, size);
  if (format != "JPEG") return 1;
  int orientation = 1;
  WalkJpegHeader(data, size, [&](uint8_t marker, const uint8_t* body, size_t length) {
    if (marker != kApp1 || !StartsWith(body, length, 0, "Exif")) return false;
    if (length < 6 || body[4] != 0 || body[5] != 0) return false;
    orientation = TiffOrientation(body + 6, length - 6);
    return true;
  });
  return orientation;
}

namespace {

std::string JpegCut(const uint8_t* data, size_t size) {
  size_t at = WalkJpegHeader(data, size, [](uint8_t, const uint8_t*, size_t) { return false; });
  if (at == 0) return "it ends before its picture data";
  // Entropy-coded data: a marker is 0xFF followed by neither 0x00 (a stuffed
  // byte) nor a restart; then more segments and scans may follow.
  while (at < size) {
    const void* found = std::memchr(data + at, 0xFF, size - at);
    if (!found) break;
    at = size_t(static_cast<const uint8_t*>(found) - data) + 1;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) break;
    const uint8_t marker = data[at++];
    if (marker == 0x00 || StandsAlone(marker)) {
      if (marker == kEndOfImage) return "";
      continue;
    }
    if (size - at < 2) break;
    const size_t length = Big16(data + at);
    if (length < 2 || length > size - at) break;
    at += length;
  }
  return "it ends before its end marker: the picture's last part is missing";
}

std::string PngCut(const uint8_t* data, size_t size) {
  size_t at = 8;
  while (size - at >= 12) {
    const size_t length = Big32(data + at);
    if (StartsWith(data, size, at + 4, "IEND")) return "";
    if (length > size - at - 12) break;
    at += 12 + length;
  }
  return "it ends before its end chunk: the picture's last part is missing";
}

}  // namespace

std::string CutShort(const uint8_t* data, size_t size) {
  const std::string format = PictureFormatName(data, size);
  if (format == "JPEG") return JpegCut(data, size);
  if (format == "PNG") return PngCut(data, size);
  // A GIF ends with its trailer byte; some writers pad after it.
  if (format == "GIF") {
    while (size > 0 && data[size - 1] == 0) --size;
    if (size == 0 || data[size - 1] != 0x3B) return "it ends before its trailer: the picture's last part is missing";
  }
  return "";
}

}  // namespace diascope
