#pragma once
// The slides' captions, in a block of their own right after the show options'
// block: per-slide texts do not fit the options' 1024 bytes.
//
//   "DsCp"      4 bytes, the block's magic
//   version     1 byte, kSlideCaptionsVersion
//   count       1 byte: entries that follow, one per slide in payload order
//   length      4 bytes, little-endian: the bytes of entries that follow
//   entries     each: kind (1 byte), size (1 byte), size bytes of value
//   check       4 bytes, little-endian: CRC-32 of the entries
//
// A text is in the show's code page, as the name is. A date is its year (2
// bytes, little-endian), month and day, formatted by the viewer's system. A
// block that does not hold in any way (magic, version, a count above the
// slides a show may have, a length past the bytes there or not the entries'
// own, an unknown kind, a value of the wrong size, an impossible date, a check
// that does not match) is ignored whole: the show plays without captions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace diascope {

struct CaptionDate {
  uint16_t year = 0;
  uint8_t month = 0;  // 1..12
  uint8_t day = 0;    // 1..31
  bool operator==(const CaptionDate& o) const { return year == o.year && month == o.month && day == o.day; }
};

struct SlideCaption {
  enum class Kind : uint8_t { kNone = 0, kText = 1, kDate = 2 };
  Kind kind = Kind::kNone;
  std::string text;  // kText: code-page bytes, no NUL
  CaptionDate date;  // kDate
  bool operator==(const SlideCaption& o) const {
    return kind == o.kind && (kind != Kind::kText || text == o.text) && (kind != Kind::kDate || date == o.date);
  }
};

constexpr uint8_t kSlideCaptionsMagic[4] = {'D', 's', 'C', 'p'};
constexpr uint8_t kSlideCaptionsVersion = 1;
constexpr size_t kSlideCaptionsHeaderSize = 10;
constexpr size_t kSlideCaptionsMaxCount = 100;
constexpr size_t kSlideCaptionMaxText = 255;
// The most bytes a reader needs to look at.
constexpr size_t kSlideCaptionsMaxSize = kSlideCaptionsHeaderSize + kSlideCaptionsMaxCount * (2 + kSlideCaptionMaxText) + 4;

bool ValidCaptionDate(const CaptionDate& date);

// The captions in bytes that start where the options' block ends; nullopt
// when no usable block is there.
std::optional<std::vector<SlideCaption>> ParseSlideCaptions(const uint8_t* data, size_t size);

// Texts longer than kSlideCaptionMaxText are cut there, and captions past
// kSlideCaptionsMaxCount left out: the packer warns before.
std::vector<uint8_t> FormatSlideCaptions(const std::vector<SlideCaption>& captions);

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace diascope
