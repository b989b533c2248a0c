#include "tools/lib/host_stamp.h"

#include <cstring>

#include "payload/blob_format.h"

namespace diascope {
namespace {

constexpr uint32_t kLfanewField = 0x3C;
constexpr uint32_t kDosHeaderSize = 64;

// push cs; pop ds; mov dx, 0x0010; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
// DS:DX then points at offset 80 of the file (the code starts at 64), where the
// '$'-terminated host text stands.
constexpr uint8_t kDosStubCode[] = {0x0E, 0x1F, 0xBA, 0x10, 0x00, 0xB4, 0x09,
                                    0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};

void Require(bool ok, const char* what) {
  if (!ok) throw StampError(what);
}

}  // namespace

void SetPayloadOffset(std::vector<uint8_t>& image, uint32_t payload_offset) {
  Require(image.size() >= kHostHeaderSize, "file too small for a host header");
  PutU32(&image[kPayloadOffsetField], payload_offset);
}

bool ReadHostHeader(const std::vector<uint8_t>& file, uint32_t& payload_offset) {
  if (file.size() < kHostHeaderSize) return false;
  if (std::memcmp(&file[kHostStubTextOffset], kHostStubText, kHostStubTextSize) != 0) return false;
  payload_offset = GetU32(&file[kPayloadOffsetField]);
  return true;
}

void StampHost(std::vector<uint8_t>& image) {
  Require(image.size() >= 4096 && image[0] == 'M' && image[1] == 'Z', "not an MZ executable");
  const uint32_t lfanew = GetU32(&image[kLfanewField]);
  Require(lfanew <= image.size() - 24 && std::memcmp(&image[lfanew], "PE\0\0", 4) == 0,
          "no PE signature");
  const uint32_t number_of_sections = GetU16(&image[lfanew + 6]);
  const uint32_t optional_size = GetU16(&image[lfanew + 20]);
  const uint32_t headers_size = 24 + optional_size + 40 * number_of_sections;
  const uint32_t optional = lfanew + 24;
  Require(optional + 64 <= image.size(), "truncated optional header");
  const uint32_t size_of_headers = GetU32(&image[optional + 60]);
  Require(kStampedPeHeaderOffset + headers_size <= size_of_headers && size_of_headers <= image.size(),
          "header area too small: link with --file-alignment 0x1000");
  for (uint32_t i = 0; i < number_of_sections; ++i) {
    const uint32_t raw_pointer = GetU32(&image[lfanew + 24 + optional_size + 40 * i + 20]);
    Require(raw_pointer == 0 || raw_pointer >= kStampedPeHeaderOffset + headers_size,
            "a section starts inside the header area");
  }

  if (lfanew != kStampedPeHeaderOffset) {
    std::vector<uint8_t> headers(image.begin() + lfanew, image.begin() + lfanew + headers_size);
    std::memset(&image[lfanew], 0, headers_size);
    std::memcpy(&image[kStampedPeHeaderOffset], headers.data(), headers.size());
  }

  // The DOS header: a load module of the first 1024 bytes whose code starts at 64.
  std::memset(&image[2], 0, kDosHeaderSize - 2);
  PutU16(&image[0x02], 0);                            // bytes in the last page
  PutU16(&image[0x04], kStampedPeHeaderOffset / 512);  // pages
  PutU16(&image[0x08], kDosHeaderSize / 16);          // header paragraphs
  PutU16(&image[0x0C], 0xFFFF);                       // maximum extra paragraphs
  PutU16(&image[0x10], 0x00B8);                       // initial SP
  PutU16(&image[0x18], 0x0040);                       // relocation table offset
  PutU32(&image[kLfanewField], kStampedPeHeaderOffset);

  std::memset(&image[kDosHeaderSize], 0, kStampedPeHeaderOffset - kDosHeaderSize);
  std::memcpy(&image[kDosHeaderSize], kDosStubCode, sizeof kDosStubCode);
  std::memcpy(&image[kHostStubTextOffset], kHostStubText, kHostStubTextSize);
  image[kHostStubTextOffset + kHostStubTextSize] = '$';
  SetPayloadOffset(image, uint32_t(image.size()));
}

}  // namespace diascope
