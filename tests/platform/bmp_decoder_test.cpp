/*
 * Decodes bitmaps put together byte by byte, and a suite of sample files on disk, and compares
 * size, pixels and colour table with what is expected. MakeBmp turns a BmpFields into file bytes
 * without checking them, so the same helper serves good and broken files. The tables of cases pair
 * such files with pixels or with an exact error message. The suite tests need the fetched folder;
 * they read each file, decode it and compare it with a reference picture, allowing for transparent
 * pixels and small rounding differences.
 */
#include "platform/bmp_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace diascope {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// ---------------------------------------------------------------------------
// Files made in code

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first, as bitmap files store numbers. Higher bits are dropped, which lets a wider
  // number be passed in.
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The defaults describe a plain 2 x 2 picture of 24 bits with a 40-byte header, so a case sets
// only what it is about. Nothing keeps the fields consistent with each other; the refusal cases
// depend on that.
struct BmpFields {
  uint32_t header_size = 40;
  int32_t width = 2;
  // A negative height means the rows are stored from the top down; otherwise the first row in the
  // file is the bottom one.
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bit_count = 24;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> masks;   // inside a header of 52 bytes or more, else after it
  std::vector<uint8_t> palette;  // raw colour table bytes
  std::vector<uint8_t> bits;
  std::optional<uint32_t> pixel_offset;  // default: right after the colour table
};

// Lays out the file as file header, bitmap header, masks, colour table and pixels. The sizes it
// writes are those of the bytes really added, except for header_size and pixel_offset, which a
// case may set to something false.
std::vector<uint8_t> MakeBmp(const BmpFields& s) {
  std::vector<uint8_t> header;
  Put32(header, s.header_size);
  // The 12-byte header has 16-bit sides and ends at the bit count, so compression, colours_used
  // and masks have no place in it and are ignored.
  if (s.header_size == 12) {
    Put16(header, uint32_t(s.width));
    Put16(header, uint32_t(s.height));
    Put16(header, s.planes);
    Put16(header, s.bit_count);
  } else {
    Put32(header, uint32_t(s.width));
    Put32(header, uint32_t(s.height));
    Put16(header, s.planes);
    Put16(header, s.bit_count);
    Put32(header, s.compression);
    Put32(header, uint32_t(s.bits.size()));
    Put32(header, 2835);
    Put32(header, 2835);
    Put32(header, s.colours_used);
    Put32(header, 0);
    if (s.header_size >= 52) {
      for (uint32_t m : s.masks) Put32(header, m);
    }
    // Pads longer headers with zeros and cuts shorter ones. At size 16 what stays is the size,
    // both sides, planes and bit count: 4 + 4 + 4 + 2 + 2 bytes.
    header.resize(s.header_size, 0);
    // Must come after the resize, which would cut off masks that stand behind a 40-byte header.
    if (s.header_size < 52) {
      for (uint32_t m : s.masks) Put32(header, m);
    }
  }
  // The 14 is the file header, and header.size() already includes masks written behind it. With a
  // 40-byte header and four colours of 4 bytes the pixels start at 14 + 40 + 16 = 70.
  const uint32_t offset = s.pixel_offset.value_or(uint32_t(14 + header.size() + s.palette.size()));
  std::vector<uint8_t> file = {'B', 'M'};
  Put32(file, uint32_t(14 + header.size() + s.palette.size() + s.bits.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), s.palette.begin(), s.palette.end());
  file.insert(file.end(), s.bits.begin(), s.bits.end());
  return file;
}

DecodedBmp Decode(const std::vector<uint8_t>& file) { return DecodeBmp(file.data(), file.size()); }

// Black, white, red, green as a 4-byte colour table (B, G, R, reserved).
const std::vector<uint8_t> kFourColours = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};

// What a good file has to decode to. Pixels are 0xRRGGBB with the top row first, whatever the
// order in the file.
struct VariantCase {
  const char* name;
  BmpFields fields;
  int32_t width;
  int32_t height;
  std::vector<uint32_t> pixels;  // top-down
};

// push_back copies s, so a block can go on changing it for its next case. What is not set again
// carries over, such as the palette or the compression.
std::vector<VariantCase> VariantCases() {
  std::vector<VariantCase> cases;
  {
    BmpFields s;  // two rows of two 24-bit pixels, each row padded to 8 bytes
    s.bits = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xEE,
              0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xEE, 0xEE};
    // The first bytes 01 02 03 are blue, green and red, so they make 0x030201. They belong to the
    // bottom row, which is why that pixel comes third.
    cases.push_back({"24 bpp bottom-up", s, 2, 2, {0x131211, 0x161514, 0x030201, 0x060504}});
    s.height = -2;
    cases.push_back({"24 bpp top-down", s, 2, 2, {0x030201, 0x060504, 0x131211, 0x161514}});
  }
  {
    BmpFields s;
    s.width = 10;
    s.height = 1;
    s.bit_count = 1;
    s.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // The highest bit is the leftmost pixel: 0xA5 is 10100101 and the top two bits of 0x80 are 10,
    // ten pixels in all. The rest pads the row to 4 bytes.
    s.bits = {0xA5, 0x80, 0, 0};
    cases.push_back({"1 bpp", s, 10, 1,
                     {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0}});
  }
  {
    BmpFields s;
    s.width = 3;
    s.height = 1;
    s.bit_count = 4;
    s.palette = kFourColours;
    // The high half of a byte comes first, giving the indexes 1, 2, 3; the low half of 0x30 lies
    // past the width.
    s.bits = {0x12, 0x30, 0, 0};
    cases.push_back({"4 bpp odd width", s, 3, 1, {0xFFFFFF, 0xFF0000, 0x00FF00}});
  }
  {
    BmpFields s;  // indexes 2 and 200 against a four-colour table
    s.width = 2;
    s.height = 1;
    s.bit_count = 8;
    s.palette = kFourColours;
    s.bits = {2, 200, 0, 0};
    cases.push_back({"8 bpp index past the table is black", s, 2, 1, {0xFF0000, 0}});
  }
  {
    BmpFields s;
    s.width = 4;
    s.height = 1;
    s.bit_count = 16;
    // Read low byte first these are 0x7FFF, 0x7C00, 0x0010 and 0xFFFF. The third has blue 16 of
    // 31, and 16 * 255 / 31 rounds to 132, or 0x84. The last shows that the top bit is ignored.
    s.bits = {0xFF, 0x7F, 0x00, 0x7C, 0x10, 0x00, 0xFF, 0xFF};
    cases.push_back({"16 bpp defaults to 5-5-5 scaled to full range", s, 4, 1,
                     {0xFFFFFF, 0xFF0000, 0x000084, 0xFFFFFF}});
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // The last value has blue 1 of 31, and 255 / 31 rounds to 8.
    s.bits = {0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0x01, 0x00};
    cases.push_back({"16 bpp 5-6-5 bit fields", s, 4, 1, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x000008}});
  }
  {
    BmpFields s;
    s.width = 2;
    s.height = 1;
    s.bit_count = 32;
    s.bits = {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x80};
    cases.push_back({"32 bpp ignores the fourth byte", s, 2, 1, {0x030201, 0x060504}});
    s.compression = 6;  // alpha bit fields: four masks after a 40-byte header
    // The same bits as the case before, with red now taken from the lowest byte, so 01 02 03 reads
    // as 0x010203.
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    cases.push_back({"32 bpp alpha bit fields", s, 2, 1, {0x010203, 0x040506}});
    s.compression = 3;
    s.header_size = 124;
    // The first pixel is 0xFF030201 as a number: red takes 02, green 03 and blue the FF that was
    // ignored above. This way a decoder that passes over the header's masks cannot get the right
    // answer.
    s.masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0};
    cases.push_back({"32 bpp bit fields in a V5 header", s, 2, 1, {0x0203FF, 0x050680}});
    s.header_size = 108;
    cases.push_back({"32 bpp bit fields in a V4 header", s, 2, 1, {0x0203FF, 0x050680}});
  }
  {
    BmpFields s;  // 3-byte colour table entries
    s.header_size = 12;
    s.width = 2;
    s.height = 1;
    s.bit_count = 8;
    // Three bytes to an entry, so entry 1 starts at byte 3. Read in steps of four it would start
    // at 0x20 and give a wrong colour.
    s.palette = {0, 0, 0, 0x30, 0x20, 0x10};
    s.bits = {1, 0, 0, 0};
    cases.push_back({"OS/2 1.x core header", s, 2, 1, {0x102030, 0}});
    s.header_size = 16;  // OS/2 2.x header cut after the bit count
    // Unlike the 12-byte header, this one goes with colour entries of 4 bytes.
    s.palette = {0, 0, 0, 0, 0x30, 0x20, 0x10, 0};
    cases.push_back({"OS/2 2.x 16-byte header", s, 2, 1, {0x102030, 0}});
  }
  {
    BmpFields s;  // 4x3; rows bottom-up: run, end of line; move (1,1); absolute run, end
    s.width = 4;
    s.height = 3;
    s.bit_count = 8;
    s.compression = 1;
    s.palette = kFourColours;
    // Three pixels of index 2 fill x 0 to 2 of the bottom row. The end of line goes to (0,1) and
    // the move to (1,2), where 1, 3, 2 are taken as they are. The 0 after them only pads the odd
    // count to an even one.
    s.bits = {3, 2, 0, 0, 0, 2, 1, 1, 0, 3, 1, 3, 2, 0, 0, 1};
    cases.push_back({"RLE8 with a move leaves index 0", s, 4, 3,
                     {0, 0xFFFFFF, 0x00FF00, 0xFF0000, 0, 0, 0, 0, 0xFF0000, 0xFF0000, 0xFF0000, 0}});
    // The move by (1,1) leads to (2,2), so the two pixels of index 3 fill the right half of the
    // top row. Counted from the row start they would begin at x 1.
    s.bits = {1, 1, 0, 0, 1, 2, 0, 2, 1, 1, 2, 3, 0, 1};  // the move from (1,1), not a row start
    cases.push_back({"RLE8 moves from where it is", s, 4, 3,
                     {0, 0, 0x00FF00, 0x00FF00, 0xFF0000, 0, 0, 0, 0xFFFFFF, 0, 0, 0}});
    // Colour 0 is no longer black, so pixels never written can be told from an image that was
    // merely cleared to zero.
    s.palette = {0x11, 0x22, 0x33, 0, 0, 0, 255, 0};
    s.bits = {1, 1, 0, 1};
    cases.push_back({"RLE8 gaps take colour 0 of the table", s, 4, 3,
                     {0x332211, 0x332211, 0x332211, 0x332211, 0x332211, 0x332211, 0x332211, 0x332211,
                      0xFF0000, 0x332211, 0x332211, 0x332211}});
    s.palette = kFourColours;
    // A long run; a move from x = 1 past the right end, then one past the top.
    s.bits = {9, 1, 0, 0, 1, 2, 0, 2, 3, 0, 1, 3, 0, 2, 0, 9, 3, 1};
    // Of the run of nine, four pixels fit. The move of 3 from x 1 reaches x 4, past the last
    // column, so the next pixel is dropped. The data has no end code, which is accepted here
    // because the last move has already left the image at the top.
    cases.push_back({"RLE8 runs and moves past the image are cut off", s, 4, 3,
                     {0, 0, 0, 0, 0xFF0000, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}});
  }
  {
    BmpFields s;  // absolute run of 3 nibbles (2 bytes, padded to 2), run of 2 alternating
    s.width = 5;
    s.height = 1;
    s.bit_count = 4;
    s.compression = 2;
    s.palette = kFourColours;
    // Three halves of a byte fill 0x12 and 0x30, already an even number of bytes, so no padding
    // follows. The run of 2 with 0x13 takes turns between its halves and gives indexes 1 and 3.
    s.bits = {0, 3, 0x12, 0x30, 2, 0x13, 0, 1};
    cases.push_back({"RLE4 absolute and encoded runs", s, 5, 1,
                     {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFFFF, 0x00FF00}});
  }
  return cases;
}

TEST(BmpDecoderTest, DecodesEachVariantTopDown) {
  for (const VariantCase& c : VariantCases()) {
    SCOPED_TRACE(c.name);
    const DecodedBmp bmp = Decode(MakeBmp(c.fields));
    EXPECT_EQ(bmp.image.width, c.width);
    EXPECT_EQ(bmp.image.height, c.height);
    EXPECT_THAT(bmp.image.pixels, ElementsAreArray(c.pixels));
  }
}

TEST(BmpDecoderTest, PaletteIsTheColourTableAsFarAsDeclaredAndPresent) {
  BmpFields s;
  s.width = 1;
  s.height = 1;
  s.bit_count = 8;
  s.bits = {0, 0, 0, 0};
  s.palette = kFourColours;
  // The table has to end where the pixels begin, or pixel bytes would be taken for colours.
  EXPECT_EQ(Decode(MakeBmp(s)).palette.size(), 4u);  // 256 implied, 4 before the pixels
  s.colours_used = 2;
  const std::vector<PaletteEntry> two = Decode(MakeBmp(s)).palette;
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], (PaletteEntry{255, 255, 255}));
  // A declared count is no more than an upper limit: with 16 bytes before the pixels, four entries
  // come out however large the number is.
  s.colours_used = 0x12345678;
  EXPECT_EQ(Decode(MakeBmp(s)).palette.size(), 4u);

  s.bit_count = 1;
  // Zero stands for as many colours as the bit count can index, here two, although the file has
  // four.
  s.colours_used = 0;
  EXPECT_EQ(Decode(MakeBmp(s)).palette.size(), 2u);  // no more than 1 bit can index

  s.bit_count = 24;
  EXPECT_TRUE(Decode(MakeBmp(s)).palette.empty());  // a true-colour file's table is unused
}

TEST(BmpDecoderTest, PixelsStartAtTheOffsetInTheFileHeader) {
  BmpFields s;
  s.width = 1;
  s.height = 1;
  // The two 0xEE bytes lie between header and pixels, and offset 56 steps over them. A decoder
  // that worked out the start itself would read them as colour.
  s.bits = {0xEE, 0xEE, 0x01, 0x02, 0x03, 0};
  s.pixel_offset = 14 + 40 + 2;
  EXPECT_THAT(Decode(MakeBmp(s)).image.pixels, ElementsAreArray({0x030201u}));
}

// A file that must be refused, with the whole text of the message it must give, so a refusal for
// some other reason does not pass.
struct RefusalCase {
  const char* name;
  std::vector<uint8_t> file;
  const char* message;
};

std::vector<RefusalCase> RefusalCases() {
  // Starts from a file that is valid, 2 x 2 at 24 bits with its full 16 bytes of rows, so the one
  // change is what gets refused.
  auto with = [](auto change) {
    BmpFields s;
    s.bits.assign(16, 0);
    change(s);
    return MakeBmp(s);
  };
  std::vector<uint8_t> not_bm = with([](BmpFields&) {});
  not_bm[1] = 'A';
  std::vector<RefusalCase> cases = {
      {"no BM", not_bm, "Not a bitmap file"},
      {"empty", {}, "Not a bitmap file"},
      {"header size 66", with([](BmpFields& s) { s.header_size = 66; }), "Unsupported bitmap header"},
      {"zero width", with([](BmpFields& s) { s.width = 0; }), "Bitmap dimensions not valid"},
      {"negative width", with([](BmpFields& s) { s.width = -2; }), "Bitmap dimensions not valid"},
      {"zero height", with([](BmpFields& s) { s.height = 0; }), "Bitmap dimensions not valid"},
      {"most negative height", with([](BmpFields& s) { s.height = INT32_MIN; }),
       "Bitmap dimensions not valid"},
      {"huge width", with([](BmpFields& s) { s.width = INT32_MAX; }), "Bitmap dimensions too large"},
      {"huge top-down height", with([](BmpFields& s) { s.height = -INT32_MAX; }),
       "Bitmap dimensions too large"},
      {"sides allowed, area not backed by the file", with([](BmpFields& s) { s.width = s.height = 32767; }),
       "Bitmap dimensions too large for its data"},
      {"core header side past the cap", with([](BmpFields& s) {
         // 40000 fits the 16-bit field only when read as unsigned. Taken as signed it would be
         // negative and give the message for sides that are not valid instead.
         s.header_size = 12;
         s.width = 40000;
       }),
       "Bitmap dimensions too large"},
      {"two planes", with([](BmpFields& s) { s.planes = 2; }), "Bitmap plane count not valid"},
      {"3 bpp", with([](BmpFields& s) { s.bit_count = 3; }), "Unsupported bitmap bit count"},
      {"30000 bpp", with([](BmpFields& s) { s.bit_count = 30000; }), "Unsupported bitmap bit count"},
      {"RLE8 at 24 bpp", with([](BmpFields& s) { s.compression = 1; }),
       "Bitmap compression does not match its bit count"},
      {"RLE4 at 8 bpp", with([](BmpFields& s) {
         s.compression = 2;
         s.bit_count = 8;
       }),
       "Bitmap compression does not match its bit count"},
      {"bit fields at 24 bpp", with([](BmpFields& s) {
         // The masks themselves are fine, which leaves the bit count as the only thing to refuse.
         s.compression = 3;
         s.masks = {0xFF0000, 0xFF00, 0xFF};
       }),
       "Bitmap compression does not match its bit count"},
      {"embedded JPEG", with([](BmpFields& s) { s.compression = 4; }), "Unsupported bitmap compression"},
      {"embedded PNG", with([](BmpFields& s) { s.compression = 5; }), "Unsupported bitmap compression"},
      {"compression 7", with([](BmpFields& s) { s.compression = 7; }), "Unsupported bitmap compression"},
      {"OS/2 2.x Huffman", with([](BmpFields& s) {
         // The meaning of compression 3 depends on the header: with 64 bytes it is Huffman coding,
         // not bit fields, and must not reach the check of the masks.
         s.header_size = 64;
         s.bit_count = 1;
         s.compression = 3;
       }),
       "Unsupported bitmap compression"},
      {"top-down RLE", with([](BmpFields& s) {
         // The bit count is set to match RLE8; otherwise the mismatch could be reported in place
         // of the height.
         s.compression = 1;
         s.bit_count = 8;
         s.height = -2;
       }),
       "Compressed bitmap cannot be top-down"},
      {"scattered mask", with([](BmpFields& s) {
         // The red mask has two groups of four set bits with four clear bits between them, so no
         // single shift and width describes it.
         s.compression = 3;
         s.bit_count = 32;
         s.masks = {0xF0F000, 0xFF00, 0xFF};
       }),
       "Bitmap colour masks not valid"},
      {"pixels inside the header", with([](BmpFields& s) { s.pixel_offset = 30; }),
       "Bitmap pixel offset not valid"},
      {"pixels past the end", with([](BmpFields& s) { s.pixel_offset = 1000; }), "Bitmap file truncated"},
      {"rows short", with([](BmpFields& s) { s.bits.resize(13); }), "Bitmap file truncated"},
      {"RLE without its end", with([](BmpFields& s) {
         // A run of two and an end of line fill the first of two rows. The data then stops inside
         // the image without an end code.
         s.compression = 1;
         s.bit_count = 8;
         s.bits = {2, 0, 0, 0};
       }),
       "Bitmap file truncated"},
  };
  return cases;
}

TEST(BmpDecoderTest, RefusesBadFilesWithAClearMessage) {
  for (const RefusalCase& c : RefusalCases()) {
    SCOPED_TRACE(c.name);
    // Written out because EXPECT_THROW alone does not compare the message. An exception of another
    // type is not caught here and fails the test.
    try {
      DecodeBmp(c.file.data(), c.file.size());
      ADD_FAILURE() << "decoded";
    } catch (const EPictureError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(BmpDecoderTest, LastRowMayLackItsPadding) {
  BmpFields s;  // 1x2 at 24 bpp: rows of 3 bytes padded to 4, the last one not
  s.width = 1;
  // Row one is 3 bytes and one of padding, row two just 3, so 7 bytes are enough. In the refusal
  // table "rows short" keeps 13 bytes where 8 + 6 are needed.
  s.bits = {1, 2, 3, 0, 4, 5, 6};
  EXPECT_THAT(Decode(MakeBmp(s)).image.pixels, ElementsAreArray({0x060504u, 0x030201u}));
}

// Cutting a good file anywhere must be refused, never read past the cut.
TEST(BmpDecoderTest, EveryTruncationIsRefused) {
  BmpFields plain;
  plain.header_size = 124;
  plain.compression = 3;
  plain.bit_count = 16;
  plain.masks = {0xF800, 0x07E0, 0x001F, 0};
  // Two pixels of 2 bytes fill a row of 4 exactly. With no padding at the end, even losing the
  // last byte loses part of a pixel.
  plain.bits.assign(8, 0x5A);
  BmpFields rle;
  rle.width = 4;
  rle.height = 3;
  rle.bit_count = 4;
  rle.compression = 2;
  rle.palette = kFourColours;
  // After the end of line and the move the run of 4 starts at (1,2), where three pixels fit.
  // Cutting one byte leaves the closing 0, 1 incomplete, so that has to be refused too.
  rle.bits = {0, 3, 0x12, 0x30, 0, 0, 0, 2, 1, 1, 4, 0x21, 0, 1};
  for (const std::vector<uint8_t>& whole : {MakeBmp(plain), MakeBmp(rle)}) {
    // Without this the loop below would also pass for a file that is refused uncut.
    ASSERT_NO_THROW(DecodeBmp(whole.data(), whole.size()));
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      // A copy of exactly the kept bytes, so the sanitizer sees any read past it.
      const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
      EXPECT_THROW(DecodeBmp(part.data(), part.size()), EPictureError) << "cut at " << cut;
    }
  }
}

// ---------------------------------------------------------------------------
// The BMP suite from pillow's sources, fetched by scripts/fetch-bmp-suite.sh

const fs::path kSuite = fs::path(DIASCOPE_BUILD_DIR) / "deps" / "pillow-bmp";

// A file that cannot be opened gives an empty vector, not an error, so callers check for that.
std::vector<uint8_t> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A reference picture: colour per pixel and whether the pixel is fully transparent,
// where the reference leaves the colour undefined.
struct Reference {
  Image image;
  std::vector<bool> transparent;
};

// Reads a PAM as ImageMagick writes it: RGB or RGB_ALPHA, MAXVAL 255.
Reference ReadPam(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Reference ref;
  int width = 0, height = 0, depth = 0, maxval = 0;
  std::string word;
  if (!(in >> word) || word != "P7") return ref;
  // Takes the header word by word. The value of TUPLTYPE is read into word as well, so that it is
  // not looked at as the next key.
  while (in >> word && word != "ENDHDR") {
    if (word == "WIDTH") in >> width;
    else if (word == "HEIGHT") in >> height;
    else if (word == "DEPTH") in >> depth;
    else if (word == "MAXVAL") in >> maxval;
    else if (word == "TUPLTYPE") in >> word;
  }
  // Takes the single line end after ENDHDR. Left in place, it would become the first red value and
  // shift all that follows by a byte.
  in.get();
  if (maxval != 255 || width <= 0 || height <= 0 || (depth != 3 && depth != 4)) return ref;
  ref.image.width = width;
  ref.image.height = height;
  for (int i = 0; i < width * height; ++i) {
    // With a depth of 3 the fourth value stays 255, so no pixel counts as transparent.
    uint8_t t[4] = {0, 0, 0, 255};
    in.read(reinterpret_cast<char*>(t), depth);
    ref.image.pixels.push_back(uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2]);
    ref.transparent.push_back(t[3] == 0);
  }
  // A read past the end leaves the stream failed, so one check after the loop covers the lot.
  if (!in) ref.image.pixels.clear();
  return ref;
}

// The largest difference of any one channel, not their sum: 0x2B2A10 against 0x2A2910 is 1.
int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  }
  return most;
}

enum class Outcome { kMatches, kRefused, kDecodes };

struct SuiteCase {
  const char* file;
  Outcome outcome;
  const char* expected;   // reference picture for kMatches, message for kRefused
  // 0 is not the same as leaving it out: it demands an empty colour table, as true-colour files
  // should give.
  int palette_size = -1;  // checked when not -1
  int tolerance = 0;      // largest channel difference allowed
};

// The pal8 references give a few colours of the files' own table one lower
// (0x2B as 0x2A); the rgb32-111110 reference rounds the 11-bit values 357 and
// 1690 (44.47 and 210.53 of 255) away from their nearest 8-bit value.
constexpr int kPal8Tolerance = 1;

// Pixels that delta codes skip show colour 0 of the table (the "-0" references).
const SuiteCase kSuiteCases[] = {
    {"g/pal1.bmp", Outcome::kMatches, "pal1", 2},
    {"g/pal1wb.bmp", Outcome::kMatches, "pal1", 2},
    {"g/pal1bg.bmp", Outcome::kMatches, "pal1bg", 2},
    {"g/pal4.bmp", Outcome::kMatches, "pal4", 12},
    {"g/pal4rle.bmp", Outcome::kMatches, "pal4", 12},
    {"g/pal8.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"g/pal8-0.bmp", Outcome::kMatches, "pal8", 256, kPal8Tolerance},
    {"g/pal8rle.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"g/pal8w126.bmp", Outcome::kMatches, "pal8w126", 252, kPal8Tolerance},
    {"g/pal8w125.bmp", Outcome::kMatches, "pal8w125", 252, kPal8Tolerance},
    {"g/pal8w124.bmp", Outcome::kMatches, "pal8w124", 252, kPal8Tolerance},
    {"g/pal8topdown.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"g/pal8nonsquare.bmp", Outcome::kMatches, "pal8nonsquare-e", 252, kPal8Tolerance},
    {"g/pal8os2.bmp", Outcome::kMatches, "pal8", 256, kPal8Tolerance},
    {"g/pal8v4.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"g/pal8v5.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"g/rgb16.bmp", Outcome::kMatches, "rgb16", 0},
    {"g/rgb16-565.bmp", Outcome::kMatches, "rgb16-565", 0},
    {"g/rgb16-565pal.bmp", Outcome::kMatches, "rgb16-565", 0},
    {"g/rgb24.bmp", Outcome::kMatches, "rgb24", 0},
    {"g/rgb24pal.bmp", Outcome::kMatches, "rgb24", 0},
    {"g/rgb32.bmp", Outcome::kMatches, "rgb24", 0},
    {"g/rgb32bf.bmp", Outcome::kMatches, "rgb24", 0},
    {"q/pal1p1.bmp", Outcome::kMatches, "pal1p1", 1},
    {"q/pal2.bmp", Outcome::kMatches, "pal2", 4},
    {"q/pal4rletrns.bmp", Outcome::kMatches, "pal4rletrns-0"},
    {"q/pal8rletrns.bmp", Outcome::kMatches, "pal8rletrns-0"},
    {"q/pal8offs.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"q/pal8oversizepal.bmp", Outcome::kMatches, "pal8", 256, kPal8Tolerance},
    {"q/pal8os2sp.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"q/pal8os2v2.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"q/pal8os2v2-16.bmp", Outcome::kMatches, "pal8", 256, kPal8Tolerance},
    {"q/rgb16-231.bmp", Outcome::kMatches, "rgb16-231"},
    {"q/rgba16-4444.bmp", Outcome::kMatches, "rgba16-4444"},
    {"q/rgb24largepal.bmp", Outcome::kMatches, "rgb24", 0},
    {"q/rgb24prof.bmp", Outcome::kMatches, "rgb24"},
    {"q/rgb24lprof.bmp", Outcome::kMatches, "rgb24"},
    {"q/rgb32fakealpha.bmp", Outcome::kMatches, "rgb24"},
    {"q/rgb32-111110.bmp", Outcome::kMatches, "rgb24", 0, 1},
    {"q/rgb32bf-xbgr.bmp", Outcome::kMatches, "rgb24"},
    {"q/rgba32.bmp", Outcome::kMatches, "rgba32"},
    {"q/rgba32abf.bmp", Outcome::kMatches, "rgba32"},
    {"q/rgb24jpeg.bmp", Outcome::kRefused, "Unsupported bitmap compression"},
    {"q/rgb24png.bmp", Outcome::kRefused, "Unsupported bitmap compression"},
    // Wrong sizes and densities that nothing relies on are ignored.
    {"b/badbitssize.bmp", Outcome::kMatches, "pal1", 2},
    {"b/baddens1.bmp", Outcome::kMatches, "pal1", 2},
    {"b/baddens2.bmp", Outcome::kMatches, "pal1", 2},
    {"b/badfilesize.bmp", Outcome::kMatches, "pal1", 2},
    {"b/badpalettesize.bmp", Outcome::kMatches, "pal8", 252, kPal8Tolerance},
    {"b/pal8badindex.bmp", Outcome::kDecodes, nullptr, 101},
    {"b/badrle.bmp", Outcome::kDecodes, nullptr},
    {"b/badbitcount.bmp", Outcome::kRefused, "Unsupported bitmap bit count"},
    {"b/badheadersize.bmp", Outcome::kRefused, "Unsupported bitmap header"},
    {"b/badplanes.bmp", Outcome::kRefused, "Bitmap plane count not valid"},
    {"b/badwidth.bmp", Outcome::kRefused, "Bitmap dimensions not valid"},
    {"b/reallybig.bmp", Outcome::kRefused, "Bitmap dimensions too large"},
    {"b/rletopdown.bmp", Outcome::kRefused, "Compressed bitmap cannot be top-down"},
    {"b/shortfile.bmp", Outcome::kRefused, "Bitmap file truncated"},
};

class BmpSuiteTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a missing suite shows as a
  // failure with the command to run, not as a skipped test.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSuite / ".complete"))
        << "The BMP suite is missing from " << kSuite << ": run scripts/fetch-bmp-suite.sh";
  }
};

// Compares both ways: an image without a row fails, and so does a row without its image. A file
// listed twice would go unnoticed, as the names are kept in sets.
TEST_F(BmpSuiteTest, TableCoversEverySuiteImage) {
  std::set<std::string> on_disk, listed;
  for (const char* folder : {"g", "q", "b"}) {
    for (const auto& entry : fs::directory_iterator(kSuite / folder)) {
      on_disk.insert(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  for (const SuiteCase& c : kSuiteCases) listed.insert(c.file);
  EXPECT_EQ(on_disk, listed);
}

TEST_F(BmpSuiteTest, EachImageDecodesToItsReferenceOrIsRefused) {
  for (const SuiteCase& c : kSuiteCases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> file = ReadWhole(kSuite / c.file);
    ASSERT_FALSE(file.empty());
    if (c.outcome == Outcome::kRefused) {
      try {
        DecodeBmp(file.data(), file.size());
        ADD_FAILURE() << "decoded";
      } catch (const EPictureError& e) {
        EXPECT_EQ(e.Message(), c.expected);
      }
      continue;
    }
    // Declared outside the macro, as its statement has a scope of its own and the result is needed
    // further down.
    DecodedBmp bmp;
    ASSERT_NO_THROW(bmp = DecodeBmp(file.data(), file.size()));
    if (c.palette_size >= 0) {
      EXPECT_EQ(bmp.palette.size(), size_t(c.palette_size));
    }
    // Must come before the path is built, since these rows have a null expected, which std::string
    // cannot be made from.
    if (c.outcome == Outcome::kDecodes) continue;

    const Reference ref = ReadPam(kSuite / "ref" / (std::string(c.expected) + ".pam"));
    ASSERT_FALSE(ref.image.pixels.empty()) << "unreadable reference " << c.expected;
    // The loops below run over the reference's size and read the decoded image at the same places,
    // so the sizes have to agree first.
    ASSERT_EQ(bmp.image.width, ref.image.width);
    ASSERT_EQ(bmp.image.height, ref.image.height);
    size_t wrong = 0;
    for (int32_t y = 0; y < ref.image.height; ++y) {
      for (int32_t x = 0; x < ref.image.width; ++x) {
        const uint32_t want = ref.image.At(x, y);
        const uint32_t got = bmp.image.At(x, y);
        if (ref.transparent[size_t(y) * size_t(ref.image.width) + size_t(x)]) continue;
        if (ChannelDistance(got, want) <= c.tolerance) continue;
        // Reports the place and colours of the first difference only and counts the others, so a
        // wholly wrong picture does not flood the log.
        if (wrong++ == 0) {
          ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << std::hex << got
                        << " instead of " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0u) << "pixels differing from " << c.expected;
  }
}

// Indexes the table does not hold show black; the others their own colour.
TEST_F(BmpSuiteTest, IndexesPastTheTableShowBlack) {
  const std::vector<uint8_t> file = ReadWhole(kSuite / "b/pal8badindex.bmp");
  ASSERT_FALSE(file.empty());
  // Bytes 10 to 13 of the file hold the start of the pixels, low byte first. The top byte is
  // widened before its shift because it could otherwise reach the sign bit of an int.
  const uint32_t offset = file[10] | file[11] << 8 | file[12] << 16 | uint32_t(file[13]) << 24;
  const DecodedBmp bmp = DecodeBmp(file.data(), file.size());
  const int32_t w = bmp.image.width;
  // Rounds a row of one byte per pixel up to a multiple of 4, so a width of 127 gives 128.
  const size_t stride = (size_t(w) + 3) / 4 * 4;
  size_t past_table = 0;
  for (int32_t y = 0; y < bmp.image.height; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Looks up the index in the raw file, apart from the decoder. Rows are stored bottom up, so
      // the image's row 0 is the last one in the file.
      const uint8_t index = file[offset + size_t(bmp.image.height - 1 - y) * stride + size_t(x)];
      uint32_t expected = 0;
      if (index < bmp.palette.size()) {
        const PaletteEntry& e = bmp.palette[index];
        expected = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
      } else {
        ++past_table;
      }
      ASSERT_EQ(bmp.image.At(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
  // Makes sure the file really has such indexes; without any, the check for black would never have
  // been put to use.
  EXPECT_GT(past_table, 0u);
}

}  // namespace
}  // namespace diascope
