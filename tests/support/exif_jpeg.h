#pragma once
// Camera-style EXIF data for test pictures: IFD0 with a make, a model, the
// orientation and the pointer to the EXIF directory, which holds an exposure
// time, DateTimeOriginal and, when asked, the sub-seconds and time-zone tags
// beside it, in either byte order; put into a JPEG as its APP1 segment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace diascope::test {

struct ExifFields {
  bool big_endian = false;
  std::string date_time_original = "2024:05:12 14:03:27";  // empty: no such tag
  std::string date_time = "";  // IFD0's DateTime (when the file was changed); empty: none
  std::string sub_seconds = "";  // SubSecTimeOriginal, e.g. "042"
  std::string offset = "";       // OffsetTimeOriginal, e.g. "+02:00"
};

class TiffWriter {
 public:
  explicit TiffWriter(bool big) : big_(big) {}
  void U16(std::vector<uint8_t>& out, uint32_t v) const {
    if (big_) out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
    else out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void U32(std::vector<uint8_t>& out, uint32_t v) const {
    if (big_) out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    else out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }

  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> value;  // more than four bytes go after the directory
    uint32_t number = 0;         // a SHORT or LONG value of count 1
  };
  static Entry Ascii(uint16_t tag, const std::string& text) {
    std::vector<uint8_t> value(text.begin(), text.end());
    value.push_back(0);
    return Entry{tag, 2, uint32_t(value.size()), value};
  }

  // The directory at `at` in out (which it extends), its values after it;
  // `next` is the offset of the next directory (0: none).
  void Directory(std::vector<uint8_t>& out, std::vector<Entry> entries, uint32_t next = 0) const {
    const uint32_t at = uint32_t(out.size());
    uint32_t values = at + 2 + 12 * uint32_t(entries.size()) + 4;
    std::vector<uint8_t> tail;
    U16(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
      U16(out, e.tag);
      U16(out, e.type);
      U32(out, e.count);
      if (e.value.empty()) {
        if (e.type == 3) {
          U16(out, e.number);
          U16(out, 0);
        } else {
          U32(out, e.number);
        }
      } else if (e.value.size() <= 4) {
        std::vector<uint8_t> four = e.value;
        four.resize(4);
        out.insert(out.end(), four.begin(), four.end());
      } else {
        U32(out, values + uint32_t(tail.size()));
        tail.insert(tail.end(), e.value.begin(), e.value.end());
        if (tail.size() % 2) tail.push_back(0);
      }
    }
    U32(out, next);
    out.insert(out.end(), tail.begin(), tail.end());
  }

 private:
  bool big_;
};

// The TIFF structure an APP1 "Exif" segment carries after its six-byte name.
inline std::vector<uint8_t> ExifTiff(const ExifFields& f) {
  const TiffWriter w(f.big_endian);
  std::vector<uint8_t> out = f.big_endian ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'};
  w.U16(out, 42);
  w.U32(out, 8);
  std::vector<TiffWriter::Entry> ifd0 = {TiffWriter::Ascii(0x010F, "Kamera Werke"),
                                         TiffWriter::Ascii(0x0110, "KW-10"), {0x0112, 3, 1, {}, 1}};
  if (!f.date_time.empty()) ifd0.push_back(TiffWriter::Ascii(0x0132, f.date_time));
  // The EXIF directory comes after IFD0 and its values: written once to
  // learn where, then again with the pointer.
  std::vector<uint8_t> probe = out;
  ifd0.push_back({0x8769, 4, 1, {}, 0});
  w.Directory(probe, ifd0);
  const uint32_t exif_at = uint32_t(probe.size());
  ifd0.back().number = exif_at;
  w.Directory(out, ifd0);
  std::vector<TiffWriter::Entry> exif = {{0x829A, 5, 1, std::vector<uint8_t>(8, 1)}};
  if (!f.date_time_original.empty()) exif.push_back(TiffWriter::Ascii(0x9003, f.date_time_original));
  exif.push_back(TiffWriter::Ascii(0x9004, "2024:05:12 14:03:27"));
  if (!f.offset.empty()) exif.push_back(TiffWriter::Ascii(0x9011, f.offset));
  if (!f.sub_seconds.empty()) exif.push_back(TiffWriter::Ascii(0x9291, f.sub_seconds));
  w.Directory(out, exif);
  return out;
}

// jpeg with an APP1 segment holding the EXIF data right after its JFIF APP0
// (or its SOI when it has none), as cameras and editors write it.
inline std::vector<uint8_t> WithExif(const std::vector<uint8_t>& jpeg, const ExifFields& fields) {
  std::vector<uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
  const std::vector<uint8_t> tiff = ExifTiff(fields);
  body.insert(body.end(), tiff.begin(), tiff.end());
  size_t at = 2;
  if (jpeg.size() > 4 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(at));
  const size_t length = body.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(at), jpeg.end());
  return out;
}

}  // namespace diascope::test
