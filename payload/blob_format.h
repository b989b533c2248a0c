/*
 * Converts payload records between raw bytes and numbers at fixed offsets, so neither struct
 * padding nor the processor's byte order affects the format. The reader parses a record header,
 * checks its magic and sizes, then reads the stored bytes that follow. The parse and format
 * helpers check nothing themselves, so that is left to the caller.
 */
#pragma once
// Layout of the data appended to the player: the host header block, the record
// header and the author's defaults record. All numbers little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace diascope {

constexpr size_t kHostHeaderSize = 848;
constexpr size_t kHostStubTextOffset = 80;
constexpr char kHostStubText[] = "This program must be run under Win32\r\n";
constexpr size_t kHostStubTextSize = sizeof(kHostStubText) - 1;  // 38
// The last four bytes of the host header; an offset equal to the file size means no payload
// follows.
constexpr size_t kPayloadOffsetField = 844;

constexpr uint16_t kBlobMagic = 0xB10B;
constexpr size_t kBlobHeaderSize = 11;
// Starts a coded sequence: DF 00 is a literal DF, DF 05 41 is five bytes of 41, and DF F8 03
// copies (F8 >> 3) - 12 = 19 bytes from 3 back.
constexpr uint8_t kEscapeByte = 0xDF;

enum class BlobType : uint8_t {
  None = 0,
  String = 2,
  Bitmap = 3,
  Jpeg = 4,
  Defaults = 5,
};

struct BlobHeader {
  uint16_t magic = 0;
  uint8_t type = 0;
  // Equal to stored_size when the data is stored uncoded.
  uint32_t size = 0;         // bytes after expansion
  uint32_t stored_size = 0;  // bytes that follow the header
};

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

inline BlobHeader ParseBlobHeader(const uint8_t (&raw)[kBlobHeaderSize]) {
  return BlobHeader{GetU16(raw), raw[2], GetU32(raw + 3), GetU32(raw + 7)};
}
inline void FormatBlobHeader(const BlobHeader& h, uint8_t (&raw)[kBlobHeaderSize]) {
  PutU16(raw, h.magic);
  raw[2] = h.type;
  PutU32(raw + 3, h.size);
  PutU32(raw + 7, h.stored_size);
}

// The author's defaults, type 5, exactly 20 bytes.
constexpr size_t kPayloadDefaultsSize = 20;
// Bytes without an accessor (0 to 3, 17 to 19) are still carried along unchanged.
struct PayloadDefaults {
  std::array<uint8_t, kPayloadDefaultsSize> bytes{};

  int32_t TransitionTime() const { return int32_t(GetU32(&bytes[4])); }
  int32_t SustainTime() const { return int32_t(GetU32(&bytes[8])); }
  int16_t WebJumpKey() const { return int16_t(GetU16(&bytes[12])); }
  uint8_t Effect() const { return bytes[14]; }
  uint8_t Scaling() const { return bytes[15]; }
  uint8_t Order() const { return bytes[16]; }

  void SetTransitionTime(int32_t v) { PutU32(&bytes[4], uint32_t(v)); }
  void SetSustainTime(int32_t v) { PutU32(&bytes[8], uint32_t(v)); }
  void SetWebJumpKey(int16_t v) { PutU16(&bytes[12], uint16_t(v)); }
  void SetEffect(uint8_t v) { bytes[14] = v; }
  void SetScaling(uint8_t v) { bytes[15] = v; }
  void SetOrder(uint8_t v) { bytes[16] = v; }
};

}  // namespace diascope
