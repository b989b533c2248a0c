#include "tools/lib/exif_date.h"

#include <cstring>

namespace diascope {
namespace {

constexpr uint16_t kExifIfdPointer = 0x8769;
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kAscii = 2;

// A TIFF structure, every offset checked against its size.
class Tiff {
 public:
  Tiff(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ReadHeader(uint32_t& first_ifd) {
    if (size_ < 8) return false;
    if (data_[0] == 'I' && data_[1] == 'I') {
      big_ = false;
    } else if (data_[0] == 'M' && data_[1] == 'M') {
      big_ = true;
    } else {
      return false;
    }
    return U16(2) == 42 && U32(4, first_ifd);
  }

  // The entry of `tag` in the directory at `ifd`: its type, count and the
  // offset of its value (inside the entry when it fits four bytes).
  bool Find(uint32_t ifd, uint16_t tag, uint16_t& type, uint32_t& count, uint32_t& value_at) const {
    if (ifd > size_ || size_ - ifd < 2) return false;
    const uint32_t entries = U16(ifd);
    if ((size_ - ifd - 2) / 12 < entries) return false;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint32_t entry = ifd + 2 + 12 * i;
      if (U16(entry) != tag) continue;
      type = U16(entry + 2);
      if (!U32(entry + 4, count)) return false;
      if (type == kAscii && count <= 4) {
        value_at = entry + 8;
        return true;
      }
      return U32(entry + 8, value_at);
    }
    return false;
  }

  bool U32(uint32_t at, uint32_t& value) const {
    if (at > size_ || size_ - at < 4) return false;
    const uint8_t* p = data_ + at;
    value = big_ ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                 : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    return true;
  }
  const uint8_t* Bytes(uint32_t at, uint32_t count) const {
    return at <= size_ && size_ - at >= count ? data_ + at : nullptr;
  }

 private:
  uint16_t U16(uint32_t at) const {
    const uint8_t* p = data_ + at;
    return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  }

  const uint8_t* data_;
  size_t size_;
  bool big_ = false;
};

int Digits(const uint8_t* p, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    value = value * 10 + (p[i] - '0');
  }
  return value;
}

std::optional<CaptionDate> DateInTiff(const uint8_t* data, size_t size) {
  Tiff tiff(data, size);
  uint32_t ifd0 = 0;
  uint16_t type = 0;
  uint32_t count = 0, exif_ifd = 0, at = 0;
  if (!tiff.ReadHeader(ifd0) || !tiff.Find(ifd0, kExifIfdPointer, type, count, exif_ifd)) return std::nullopt;
  if (!tiff.Find(exif_ifd, kDateTimeOriginal, type, count, at) || type != kAscii || count < 10) return std::nullopt;
  // "YYYY:MM:DD HH:MM:SS"; the day is all a caption shows.
  const uint8_t* text = tiff.Bytes(at, 10);
  if (!text || text[4] != ':' || text[7] != ':') return std::nullopt;
  const int year = Digits(text, 4), month = Digits(text + 5, 2), day = Digits(text + 8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const CaptionDate date{uint16_t(year), uint8_t(month), uint8_t(day)};
  if (!ValidCaptionDate(date)) return std::nullopt;
  return date;
}

}  // namespace

std::optional<CaptionDate> ExifDateTaken(const uint8_t* data, size_t size) {
  if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)) {
    return DateInTiff(data, size);
  }
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  // The segments before the picture's data; EXIF is an APP1 among them.
  size_t at = 2;
  while (at + 4 <= size && data[at] == 0xFF) {
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the picture's data, or its end
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || length > size - at - 2) break;
    const uint8_t* body = data + at + 4;
    const size_t body_size = length - 2;
    if (marker == 0xE1 && body_size >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
      if (auto date = DateInTiff(body + 6, body_size - 6)) return date;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace diascope
