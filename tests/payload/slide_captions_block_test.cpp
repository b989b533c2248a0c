// The slides' captions' block: what it holds and every way it is ignored.
#include "payload/slide_captions_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/blob_format.h"

namespace diascope {
namespace {

SlideCaption Text(const std::string& text) { return SlideCaption{SlideCaption::Kind::kText, text, {}}; }
SlideCaption Date(uint16_t y, uint8_t m, uint8_t d) { return SlideCaption{SlideCaption::Kind::kDate, "", {y, m, d}}; }

// Hands over the exact size, so a cut vector looks to the parser like a file that ends there.
std::optional<std::vector<SlideCaption>> Parse(const std::vector<uint8_t>& bytes) {
  return ParseSlideCaptions(bytes.data(), bytes.size());
}

// A block of the given entries with a correct check, so each case shows one fault.
std::vector<uint8_t> Block(uint8_t count, std::vector<uint8_t> entries) {
  // Ten bytes of header: magic, version, a one-byte count and four bytes of length, still zero
  // here. Each entry is a kind, a size and that many bytes, so Block(1, {0, 0}) comes to 10 + 2 +
  // 4 = 16 bytes.
  std::vector<uint8_t> out = {'D', 's', 'C', 'p', kSlideCaptionsVersion, count, 0, 0, 0, 0};
  PutU32(&out[6], uint32_t(entries.size()));
  out.insert(out.end(), entries.begin(), entries.end());
  out.resize(out.size() + 4);
  // The check covers the entries only, not the header. Its four bytes must have been added by the
  // resize before they can be written.
  PutU32(&out[out.size() - 4], Crc32(entries.data(), entries.size()));
  return out;
}

TEST(SlideCaptionsBlock, RoundTripsTextsDatesAndSlidesWithout) {
  // The empty caption in the middle has to keep its place, or later captions would move to the
  // wrong slide. The 29th of February is valid in 2024, and 255 is the longest text a one-byte
  // size can give.
  const std::vector<SlideCaption> captions = {Text("Harbour at dawn"), SlideCaption{}, Date(2024, 5, 12),
                                              Date(2024, 2, 29), Text(std::string(255, '\xE9'))};
  std::vector<uint8_t> bytes = FormatSlideCaptions(captions);
  EXPECT_EQ(Parse(bytes), captions);
  // A signature after the block is not the block's.
  bytes.insert(bytes.end(), 300, 0x30);
  EXPECT_EQ(Parse(bytes), captions);
  // The most a show has, each at its longest, fits what a reader looks at.
  const std::vector<SlideCaption> most(kSlideCaptionsMaxCount, Text(std::string(kSlideCaptionMaxText, 'x')));
  // Ties three constants together: raising the count or the text length without the total size
  // fails here.
  EXPECT_EQ(FormatSlideCaptions(most).size(), kSlideCaptionsMaxSize);
  EXPECT_EQ(Parse(FormatSlideCaptions(most)), most);
  // Too long a text is cut at what the block holds.
  EXPECT_EQ(Parse(FormatSlideCaptions({Text(std::string(300, 'y'))}))->front().text.size(), kSlideCaptionMaxText);
}

TEST(SlideCaptionsBlock, IgnoresABlockThatDoesNotHold) {
  const std::vector<uint8_t> good = FormatSlideCaptions({Text("Pier"), Date(2023, 12, 31)});
  std::vector<uint8_t> flipped_text = good;
  // Past the header come the kind and the size, so + 3 is the second letter of "Pier". The flip
  // turns 'i' into 'I', still a good text, which only the check can notice.
  flipped_text[kSlideCaptionsHeaderSize + 3] ^= 0x20;
  std::vector<uint8_t> wrong_magic = good;
  wrong_magic[2] = 'X';
  std::vector<uint8_t> other_version = good;
  other_version[4] = 2;
  std::vector<uint8_t> length_past_end = good;
  // The length counts entries only, so the size of the whole block is more than what follows the
  // header.
  PutU32(&length_past_end[6], uint32_t(good.size()));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing there", {}},
      {"wrong magic", wrong_magic},
      {"another version", other_version},
      {"a text's byte changed", flipped_text},
      {"cut in the check", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 7)},
      {"length past the bytes there", length_past_end},
      {"more entries than a show has slides", Block(101, {})},
      {"fewer entries than counted", Block(2, {0, 0})},
      {"bytes past the counted entries", Block(1, {0, 0, 0, 0})},
      {"an unknown kind", Block(1, {3, 0})},
      {"an empty text", Block(1, {1, 0})},
      {"a text holding a NUL", Block(1, {1, 2, 'a', 0})},
      {"a date of the wrong size", Block(1, {2, 3, 0xE8, 0x07, 5})},
      {"the 30th of February", Block(1, {2, 4, 0xE8, 0x07, 2, 30})},
      {"month 13", Block(1, {2, 4, 0xE8, 0x07, 13, 1})},
      {"year 0", Block(1, {2, 4, 0, 0, 1, 1})},
      {"none with a value", Block(1, {0, 1, 'a'})},
      {"an entry running past the length", Block(1, {1, 5, 'a'})},
  };
  // Rows made by Block() carry a right check and fail on their entries alone. Years are stored low
  // byte first: 0xE8, 0x07 is 2024, so only the day is wrong in the 30th of February.
  for (const Case& c : cases) EXPECT_FALSE(Parse(c.bytes)) << c.what;
}

}  // namespace
}  // namespace diascope
