/*
 * Turns a list of captions into the "DsCp" block and back. The parser first settles that header,
 * entries and check fit in the given bytes and that the check matches, and only then reads
 * entries, which must use up the stated length exactly. The formatter builds the entries first,
 * since both the length and the check are computed from them.
 */
#include "payload/slide_captions_block.h"

#include <algorithm>
#include <cstring>

#include "payload/blob_format.h"

namespace diascope {

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch. Empty input gives 0.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool ValidCaptionDate(const CaptionDate& date) {
  static constexpr uint8_t kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range is tested before it indexes kDays; month 0 would otherwise read ahead of the
  // table.
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= kDays[date.month - 1];
}

std::optional<std::vector<SlideCaption>> ParseSlideCaptions(const uint8_t* data, size_t size) {
  if (size < kSlideCaptionsHeaderSize || std::memcmp(data, kSlideCaptionsMagic, sizeof kSlideCaptionsMagic) != 0) {
    return std::nullopt;
  }
  if (data[4] != kSlideCaptionsVersion) return std::nullopt;
  const size_t count = data[5];
  const size_t length = GetU32(data + 6);
  // The order matters: once length is known to fit, the second subtraction cannot wrap. With size
  // 20, 10 bytes follow the header, so length may be at most 6 to leave room for the check.
  if (count > kSlideCaptionsMaxCount || length > size - kSlideCaptionsHeaderSize ||
      size - kSlideCaptionsHeaderSize - length < 4) {
    return std::nullopt;
  }
  const uint8_t* entry = data + kSlideCaptionsHeaderSize;
  const uint8_t* const end = entry + length;
  if (GetU32(end) != Crc32(entry, length)) return std::nullopt;
  std::vector<SlideCaption> captions;
  for (size_t i = 0; i < count; ++i) {
    if (end - entry < 2) return std::nullopt;
    const uint8_t kind = entry[0];
    const size_t value_size = entry[1];
    const uint8_t* value = entry + 2;
    if (size_t(end - value) < value_size) return std::nullopt;
    SlideCaption caption;
    // The cast may hold an unknown kind for a moment; the last branch below returns before such a
    // caption is kept.
    caption.kind = SlideCaption::Kind(kind);
    if (kind == uint8_t(SlideCaption::Kind::kNone)) {
      if (value_size != 0) return std::nullopt;
    } else if (kind == uint8_t(SlideCaption::Kind::kText)) {
      if (value_size == 0 || std::memchr(value, 0, value_size) != nullptr) return std::nullopt;
      caption.text.assign(reinterpret_cast<const char*>(value), value_size);
    } else if (kind == uint8_t(SlideCaption::Kind::kDate)) {
      if (value_size != 4) return std::nullopt;
      caption.date = CaptionDate{GetU16(value), value[2], value[3]};
      if (!ValidCaptionDate(caption.date)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    captions.push_back(std::move(caption));
    entry = value + value_size;
  }
  // The check does not cover the header's count. A count too high runs out of bytes in the loop,
  // and one too low leaves bytes over here.
  if (entry != end) return std::nullopt;
  return captions;
}

std::vector<uint8_t> FormatSlideCaptions(const std::vector<SlideCaption>& captions) {
  const size_t count = std::min(captions.size(), kSlideCaptionsMaxCount);
  std::vector<uint8_t> entries;
  for (size_t i = 0; i < count; ++i) {
    const SlideCaption& c = captions[i];
    if (c.kind == SlideCaption::Kind::kText && !c.text.empty()) {
      const std::string text = c.text.substr(0, std::min(c.text.find('\0'), kSlideCaptionMaxText));
      entries.push_back(uint8_t(SlideCaption::Kind::kText));
      entries.push_back(uint8_t(text.size()));
      entries.insert(entries.end(), text.begin(), text.end());
    } else if (c.kind == SlideCaption::Kind::kDate && ValidCaptionDate(c.date)) {
      // The year goes low byte first: 2024 is stored as 0xE8, 0x07.
      entries.insert(entries.end(), {uint8_t(SlideCaption::Kind::kDate), 4, uint8_t(c.date.year),
                                     uint8_t(c.date.year >> 8), c.date.month, c.date.day});
    } else {
      // A slide with nothing to show still takes an entry, because captions are matched to slides
      // by position; leaving it out would shift the later ones.
      entries.insert(entries.end(), {uint8_t(SlideCaption::Kind::kNone), 0});
    }
  }
  // Header, entries and the 4-byte check: a single date entry of 6 bytes makes a block of 20.
  std::vector<uint8_t> out(kSlideCaptionsHeaderSize + entries.size() + 4);
  std::memcpy(out.data(), kSlideCaptionsMagic, sizeof kSlideCaptionsMagic);
  out[4] = kSlideCaptionsVersion;
  out[5] = uint8_t(count);
  PutU32(&out[6], uint32_t(entries.size()));
  std::copy(entries.begin(), entries.end(), out.begin() + kSlideCaptionsHeaderSize);
  PutU32(&out[kSlideCaptionsHeaderSize + entries.size()], Crc32(entries.data(), entries.size()));
  return out;
}

}  // namespace diascope
