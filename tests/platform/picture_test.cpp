/*
 * Checks the life of a Picture loaded from memory, for JPEG and bitmap input. A JPEG goes through
 * load, Decode, Pixels and ReleasePixels in that order, and asking for pixels outside the decoded
 * state throws std::logic_error. A bitmap has its pixels from loading on and keeps them through a
 * release. Input is built in memory, then damaged or wiped where a test needs to show at which
 * step the bytes are read.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tests/platform/jpeg_test_encoder.h"

namespace diascope {
namespace {

std::vector<uint8_t> TestJpeg() {
  testing::JpegOptions o;
  o.width = 40;
  o.height = 24;
  return testing::EncodeTestJpeg(o);
}

// Stores the low byte first, as bitmap headers need, and drops bits above 16, which lets Put32
// pass its value unmasked. The buffer must already reach at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

// A 2 x 2, 24-bit bottom-up bitmap: blue, green / red, white (top row first).
std::vector<uint8_t> TinyBmp() {
  // 54 is the 14-byte file header plus the 40-byte info header. A row holds 2 * 3 = 6 bytes,
  // padded to a multiple of four, so 8, and the file is 70 bytes long.
  std::vector<uint8_t> b(54 + 2 * 8, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, 2);
  // A positive height means the bottom row is stored first.
  Put32(b, 22, 2);
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  const uint8_t rows[2][6] = {{0, 0, 255, 255, 255, 255},  // bottom: red, white (B, G, R)
                              {255, 0, 0, 0, 255, 0}};     // top: blue, green
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 6; ++i) b[54 + size_t(r) * 8 + size_t(i)] = rows[r][i];
  }
  return b;
}

TEST(JpegPictureTest, LoadReadsOnlyTheHeader) {
  std::vector<uint8_t> file = TestJpeg();
  // FindSegment gives the offset of the 0xFF, so the code byte is one further. 0xEF is an
  // application segment, which libjpeg skips by its length, so the header still parses.
  file[testing::FindSegment(file, 0xDB) + 1] = 0xEF;  // its tables renamed: the scan cannot decode
  const std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
  EXPECT_TRUE(picture->IsJpeg());
  EXPECT_EQ(picture->Width(), 40);
  EXPECT_EQ(picture->Height(), 24);
  EXPECT_TRUE(picture->Palette().empty());
  EXPECT_FALSE(picture->IsDecoded());
  EXPECT_THROW(picture->Pixels(), std::logic_error);
  // The damage shows only now, and the picture stays undecoded.
  try {
    picture->Decode();
    ADD_FAILURE() << "a picture without its tables decoded";
  } catch (const EPictureError& e) {
    // The text is libjpeg's own message, carried through by the exception.
    EXPECT_STREQ(e.what(), "Quantization table 0x00 was not defined");
  }
  EXPECT_FALSE(picture->IsDecoded());
}

TEST(JpegPictureTest, DecodesOnceFromItsOwnCopyAndAgainAfterRelease) {
  std::vector<uint8_t> file = TestJpeg();
  const Image expected = DecodeJpeg(file.data(), file.size());
  const std::unique_ptr<Picture> picture = LoadJpegPicture(file.data(), file.size());
  // A picture still reading the caller's buffer would find zeros here and fail to decode.
  std::fill(file.begin(), file.end(), 0);  // the caller frees its buffer after loading

  picture->Decode();
  ASSERT_TRUE(picture->IsDecoded());
  EXPECT_EQ(picture->Pixels().pixels, expected.pixels);
  EXPECT_EQ(picture->Pixels().width, picture->Width());
  EXPECT_EQ(picture->Pixels().height, picture->Height());
  const uint32_t* first = picture->Pixels().pixels.data();
  picture->Decode();
  EXPECT_EQ(picture->Pixels().pixels.data(), first) << "a second Decode decoded again";

  picture->ReleasePixels();
  EXPECT_FALSE(picture->IsDecoded());
  EXPECT_THROW(picture->Pixels(), std::logic_error);
  picture->Decode();
  EXPECT_EQ(picture->Pixels().pixels, expected.pixels);
}

TEST(JpegPictureTest, DamagedHeaderIsRefusedAtLoad) {
  std::vector<uint8_t> file = TestJpeg();
  // Breaks the start-of-image marker, FF D8, which must open a JPEG.
  file[0] = 0;
  EXPECT_THROW(LoadJpegPicture(file.data(), file.size()), EPictureError);
  EXPECT_THROW(LoadJpegPicture(nullptr, 0), EPictureError);
}

TEST(BitmapPictureTest, IsDecodedAtLoad) {
  const std::vector<uint8_t> file = TinyBmp();
  const std::unique_ptr<Picture> picture = LoadBitmapPicture(file.data(), file.size());
  EXPECT_FALSE(picture->IsJpeg());
  EXPECT_TRUE(picture->IsDecoded());
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(picture->Height(), 2);
  EXPECT_TRUE(picture->Palette().empty());
  const Image& image = picture->Pixels();
  // The top row is stored second, at offset 54 + 8 = 62: its bytes 255, 0, 0 are blue, green, red
  // and give 0x0000FF.
  EXPECT_EQ(image.At(0, 0), 0x0000FFu);
  EXPECT_EQ(image.At(1, 0), 0x00FF00u);
  EXPECT_EQ(image.At(0, 1), 0xFF0000u);
  EXPECT_EQ(image.At(1, 1), 0xFFFFFFu);
  // Nothing to drop or redo for a bitmap.
  picture->ReleasePixels();
  picture->Decode();
  EXPECT_TRUE(picture->IsDecoded());
  EXPECT_EQ(picture->Pixels().At(1, 1), 0xFFFFFFu);
}

TEST(BitmapPictureTest, NotABitmapIsRefused) {
  // A JPEG starts with FF D8 where a bitmap has "BM".
  const std::vector<uint8_t> file = TestJpeg();
  EXPECT_THROW(LoadBitmapPicture(file.data(), file.size()), EPictureError);
}

}  // namespace
}  // namespace diascope
