#include "tools/lib/picture_format.h"

#include <cstring>
#include <vector>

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

namespace {

uint32_t Little32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Walks a PNG's chunks from after its signature. `chunk` gets each one's type
// and body and returns true to stop. Returns false when the data ends inside
// a chunk, or before IEND.
template <typename Chunk>
bool WalkPngChunks(const uint8_t* data, size_t size, Chunk chunk) {
  size_t at = 8;
  while (size - at >= 12) {
    const size_t length = Big32(data + at);
    const bool end = StartsWith(data, size, at + 4, "IEND");
    if (end) return true;
    if (length > size - at - 12) return false;
    if (chunk(data + at + 4, data + at + 8, length)) return true;
    at += 12 + length;
  }
  return false;
}

// Walks a WebP's RIFF chunks (each padded to an even length) within the
// size its header gives. Returns false when the data ends first.
template <typename Chunk>
bool WalkWebpChunks(const uint8_t* data, size_t size, Chunk chunk) {
  if (size < 12) return false;
  const uint64_t declared = uint64_t(Little32(data + 4)) + 8;
  if (declared < 12 || declared > size) return false;
  const size_t end = size_t(declared);
  size_t at = 12;
  while (end - at >= 8) {
    const uint64_t length = Little32(data + at + 4);
    if (length > end - at - 8) return false;
    if (chunk(data + at, data + at + 8, size_t(length))) return true;
    at += 8 + size_t(length) + (length & 1);
    if (at >= end) return true;  // a last padding byte left out harms nothing
  }
  return true;
}

struct Block {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The TIFF structure a picture's EXIF is kept in: a TIFF's own, a PNG's eXIf
// chunk, a WebP's EXIF chunk or a JPEG's APP1 Exif segment; none for others.
Block ExifTiff(const uint8_t* data, size_t size) {
  const std::string format = PictureFormatName(data, size);
  if (format == "TIFF") return {data, size};
  Block found;
  if (format == "PNG") {
    WalkPngChunks(data, size, [&](const uint8_t* type, const uint8_t* body, size_t length) {
      if (std::memcmp(type, "eXIf", 4) != 0) return false;
      found = {body, length};
      return true;
    });
  } else if (format == "WebP") {
    // With or without the "Exif\0\0" that some writers put before it.
    WalkWebpChunks(data, size, [&](const uint8_t* type, const uint8_t* body, size_t length) {
      if (std::memcmp(type, "EXIF", 4) != 0) return false;
      const bool marked = StartsWith(body, length, 0, "Exif") && length >= 6 && body[4] == 0 && body[5] == 0;
      found = marked ? Block{body + 6, length - 6} : Block{body, length};
      return true;
    });
  } else if (format == "JPEG") {
    WalkJpegHeader(data, size, [&](uint8_t marker, const uint8_t* body, size_t length) {
      if (marker != kApp1 || !StartsWith(body, length, 0, "Exif")) return false;
      if (length < 6 || body[4] != 0 || body[5] != 0) return false;
      found = {body + 6, length - 6};
      return true;
    });
  }
  return found;
}

// Reads the entries of TIFF directories, every offset checked.
class TiffReader {
 public:
  TiffReader(const uint8_t* data, size_t size)
      : data_(data), size_(size), little_(size >= 8 && data[0] == 'I' && data[1] == 'I') {
    valid_ = size >= 8 && (little_ || (data[0] == 'M' && data[1] == 'M')) && U16(2) == 42;
  }
  bool Valid() const { return valid_; }
  uint32_t First() const { return U32(4); }
  // The offset of the 12-byte entry of `tag` in the directory at `directory`; 0 when none.
  size_t Entry(size_t directory, uint16_t tag) const {
    if (!valid_ || directory < 8 || directory > size_ - 2) return 0;
    const size_t entries = U16(directory);
    if (entries > (size_ - directory - 2) / 12) return 0;
    for (size_t i = 0; i < entries; ++i) {
      const size_t entry = directory + 2 + 12 * i;
      if (U16(entry) == tag) return entry;
    }
    return 0;
  }
  uint32_t U16(size_t at) const { return little_ ? uint32_t(data_[at]) | uint32_t(data_[at + 1]) << 8 : Big16(data_ + at); }
  uint32_t U32(size_t at) const { return little_ ? U16(at) | U16(at + 2) << 16 : Big32(data_ + at); }
  const uint8_t* At(size_t at, size_t length) const {
    return at <= size_ && length <= size_ - at ? data_ + at : nullptr;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool little_;
  bool valid_ = false;
};

// "YYYY:MM:DD HH:MM:SS", digits where digits go; cameras that know no date
// write spaces or zeros.
bool IsExifDate(const std::string& text) {
  static const char kShape[] = "dddd:dd:dd dd:dd:dd";
  if (text.size() != sizeof(kShape) - 1 || text.compare(0, 4, "0000") == 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

int ExifOrientation(const uint8_t* data, size_t size) {
  const Block tiff = ExifTiff(data, size);
  return tiff.data ? TiffOrientation(tiff.data, tiff.size) : 1;
}

std::string ExifDateTaken(const uint8_t* data, size_t size) {
  const Block tiff = ExifTiff(data, size);
  const TiffReader reader(tiff.data, tiff.data ? tiff.size : 0);
  if (!reader.Valid()) return "";
  constexpr uint16_t kExifDirectoryTag = 0x8769, kDateTimeOriginalTag = 0x9003;
  constexpr uint32_t kAscii = 2, kLong = 4, kDateLength = 20;  // with its closing zero
  const size_t pointer = reader.Entry(reader.First(), kExifDirectoryTag);
  if (!pointer || reader.U16(pointer + 2) != kLong || reader.U32(pointer + 4) != 1) return "";
  const size_t entry = reader.Entry(reader.U32(pointer + 8), kDateTimeOriginalTag);
  if (!entry || reader.U16(entry + 2) != kAscii || reader.U32(entry + 4) != kDateLength) return "";
  const uint8_t* text = reader.At(reader.U32(entry + 8), kDateLength - 1);
  if (!text) return "";
  const std::string date(reinterpret_cast<const char*>(text), kDateLength - 1);
  return IsExifDate(date) ? date : "";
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
  if (WalkPngChunks(data, size, [](const uint8_t*, const uint8_t*, size_t) { return false; })) return "";
  return "it ends before its end chunk: the picture's last part is missing";
}

std::string WebpCut(const uint8_t* data, size_t size) {
  if (WalkWebpChunks(data, size, [](const uint8_t*, const uint8_t*, size_t) { return false; })) return "";
  return "it ends before the length its header gives: the picture's last part is missing";
}

// A TIFF's first directory, and the strips or tiles it names, lie within the
// file. Only the first picture is shown, so later directories are not walked.
std::string TiffCut(const uint8_t* data, size_t size) {
  const char* missing = "it ends before its picture data: the picture's last part is missing";
  const bool little = data[0] == 'I';
  const auto u16 = [&](size_t at) { return little ? uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 : Big16(data + at); };
  const auto u32 = [&](size_t at) { return little ? u16(at) | u16(at + 2) << 16 : Big32(data + at); };
  if (size < 8) return missing;
  const size_t directory = u32(4);
  if (directory < 8 || directory > size - 2) return missing;
  const size_t entries = u16(directory);
  // The entries, then the next directory's offset.
  if (entries > (size - directory - 2) / 12 || size - directory - 2 - 12 * entries < 4) return missing;
  constexpr uint32_t kShort = 3, kLong = 4;
  // Bytes per value of each field type, 0 for a type this does not know.
  static const uint8_t kTypeBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  // The values of an entry of SHORTs or LONGs: inside it when they fit in
  // four bytes, else at the offset it gives.
  const auto values = [&](size_t entry, std::vector<uint64_t>& out) {
    const uint32_t type = u16(entry + 2), count = u32(entry + 4);
    if ((type != kShort && type != kLong) || count == 0) return false;
    const size_t width = type == kShort ? 2 : 4;
    if (count > (size - 8) / width) return false;
    size_t at = entry + 8;
    if (count * width > 4) {
      at = u32(entry + 8);
      if (at > size || count * width > size - at) return false;
    }
    for (size_t i = 0; i < count; ++i) out.push_back(width == 2 ? u16(at + 2 * i) : u32(at + 4 * i));
    return true;
  };
  std::vector<uint64_t> offsets, counts;
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    const uint32_t tag = u16(entry), type = u16(entry + 2);
    const uint64_t bytes = uint64_t(u32(entry + 4)) * (type < sizeof kTypeBytes ? kTypeBytes[type] : 0);
    if (bytes > 4 && (u32(entry + 8) > size || bytes > size - u32(entry + 8))) return missing;
    bool read = true;
    if (tag == 273 || tag == 324) read = values(entry, offsets);  // strip or tile offsets
    if (tag == 279 || tag == 325) read = values(entry, counts);   // their byte counts
    if (!read) return missing;
  }
  if (offsets.size() != counts.size()) return missing;
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] > size || counts[i] > size - offsets[i]) return missing;
  }
  return "";
}

// HEIC and AVIF are boxes; the last one must end within the file (a size of
// 0 runs to its end).
std::string BoxesCut(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (size - at < 8) break;
    uint64_t length = Big32(data + at);
    if (length == 0) return "";
    size_t header = 8;
    if (length == 1) {
      if (size - at < 16) break;
      length = uint64_t(Big32(data + at + 8)) << 32 | Big32(data + at + 12);
      header = 16;
    }
    if (length < header || length > size - at) break;
    at += size_t(length);
  }
  if (at == size) return "";
  return "it ends inside one of its boxes: the picture's last part is missing";
}

}  // namespace

std::string CutShort(const uint8_t* data, size_t size) {
  const std::string format = PictureFormatName(data, size);
  if (format == "JPEG") return JpegCut(data, size);
  if (format == "PNG") return PngCut(data, size);
  if (format == "WebP") return WebpCut(data, size);
  if (format == "TIFF") return TiffCut(data, size);
  if (format == "HEIC" || format == "AVIF") return BoxesCut(data, size);
  // A GIF ends with its trailer byte; some writers pad after it.
  if (format == "GIF") {
    while (size > 0 && data[size - 1] == 0) --size;
    if (size == 0 || data[size - 1] != 0x3B) return "it ends before its trailer: the picture's last part is missing";
  }
  return "";
}

}  // namespace diascope
