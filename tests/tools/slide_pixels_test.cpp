// The packer's own picture reading and pixel work, held against libvips's
// result for the same input.
#include "tools/lib/slide_pixels.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/area_shrink.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/jpeg_encoder.h"
#include "tools/lib/picture_format.h"
#include "tests/tools/vips_pictures.h"

namespace diascope {
namespace {

using vips::VImage;

class SlidePixelsTest : public ::testing::Test {
 protected:
  // libvips has to be started before the first VImage is made, and once for the whole suite is
  // enough. The ExifReader tests build their bytes by hand and call no libvips, so they do without
  // this fixture.
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("slide_pixels_test"), 0); }
};

// Packs each pixel as 0xRRGGBB with the top byte zero. The image must have exactly three 8-bit
// bands: the pointer moves three bytes a pixel, so a fourth band or a wider format would shift
// every pixel after the first.
Image FromVips(const VImage& rgb) {
  // copy_memory runs the lazy pipeline and gives the rows as one block without gaps. It must stay
  // in scope as long as `p` is read.
  const VImage memory = rgb.copy_memory();
  const uint8_t* p = static_cast<const uint8_t*>(memory.data());
  Image image{memory.width(), memory.height(), {}};
  for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i, p += 3) {
    image.pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  }
  return image;
}

// The cast clips to 0..255, so float results of arithmetic may run over. The sRGB tag tells later
// libvips steps how to read the three bands.
VImage Srgb(const VImage& image) {
  return image.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The seed is given, so the same arguments make the same picture on every run. The bytes are
// copied into the image because the vector dies on return.
VImage Noise(int width, int height, int seed) {
  std::vector<uint8_t> bytes(size_t(width) * height * 3);
  std::mt19937 rng(seed);
  for (uint8_t& b : bytes) b = uint8_t(rng());
  return Srgb(VImage(vips_image_new_from_memory_copy(bytes.data(), bytes.size(), width, height, 3, VIPS_FORMAT_UCHAR)));
}

// Something like a photo: broad gradients with detail and noise on them.
VImage PhotoLike(int width, int height) {
  const VImage xyz = VImage::xyz(width, height);
  const VImage x = xyz[0], y = xyz[1];
  // Before the grain, red stays within 0..240, green within 5..235 and blue within 45..225, so
  // Srgb clips only what the grain pushes over an end.
  const VImage r = (x * (200.0 / width) + (x * 0.05).sin() * 20 + 20);
  const VImage g = (y * (180.0 / height) + ((x + y) * 0.11).sin() * 25 + 30);
  const VImage b = ((x + y) * (150.0 / (width + height)) + (y * 0.3).cos() * 15 + 60);
  // gaussnoise centres on 128 by default; taking 128 off lets the grain brighten and darken alike.
  // All three bands get the same grain, so it changes brightness rather than adding coloured
  // specks.
  const VImage grain = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0)) - 128;
  return Srgb(VImage::bandjoin({r + grain, g + grain, b + grain}));
}

// Averages over the three colour channels and ignores the top byte. EXPECT is used because gtest's
// ASSERT needs a function returning void, so the sizes are checked again before the loop. Pictures
// that cannot be compared give 255, the largest difference possible, which fails the callers'
// upper bounds too.
double MeanAbsoluteDifference(const Image& a, const Image& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 255;
  uint64_t sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    // The channels become int before the subtraction; as unsigned values, 10 - 20 would wrap to a
    // huge number.
    for (int shift : {0, 8, 16}) sum += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
  }
  return double(sum) / (3.0 * a.pixels.size());
}

TEST_F(SlidePixelsTest, EveryOrientationReadAndTurnedAsLibvipsDoes) {
  const VImage stored = Noise(37, 23, 1);  // odd sides: an off-by-one shows
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    // The tag goes on a copy, so `stored` stays untagged for the next turn of the loop and for the
    // comparison below.
    VImage tagged = stored.copy();
    tagged.set(VIPS_META_ORIENTATION, orientation);
    // A PNG keeps its EXIF in an eXIf chunk (libvips writes one only from
    // EXIF it read, as from a photo), a WebP in an EXIF chunk.
    const std::vector<uint8_t> jpeg = Save(tagged, ".jpg");
    // Reading the JPEG back gives an image that carries real EXIF, which the PNG needs. The buffer
    // is not copied, so `jpeg` must outlive `photo`.
    const VImage photo = VImage::new_from_buffer(jpeg.data(), jpeg.size(), "");
    const std::vector<uint8_t> files[] = {jpeg, Save(tagged, ".tif"), Save(photo, ".png"), Save(tagged, ".webp")};
    for (const std::vector<uint8_t>& file : files) {
      EXPECT_EQ(ExifOrientation(file.data(), file.size()), orientation) << PictureFormatName(file.data(), file.size());
    }
    // Upright is told the orientation, while autorot reads it from the tag. A turn only moves
    // pixels, so the two must be equal, not just close.
    EXPECT_EQ(Upright(FromVips(stored), orientation).pixels, FromVips(tagged.autorot()).pixels);
  }
}

// A little-endian TIFF header whose first directory holds `entries` entries,
// the first of them `tag` of `type` and `count` with `value`.
std::vector<uint8_t> Tiff(uint32_t directory, uint16_t entries, uint16_t tag, uint16_t type, uint32_t count,
                          uint16_t value, size_t size) {
  std::vector<uint8_t> b(size, 0);
  const auto put16 = [&](size_t at, uint32_t v) {
    // A write that does not fit is dropped whole, so a case can name a directory far outside the
    // buffer and still be built.
    if (at + 2 <= b.size()) b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
  };
  const auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  b[0] = b[1] = 'I';
  put16(2, 42);
  put32(4, directory);
  // A directory is a two-byte entry count and then twelve bytes an entry: tag, type, count, value.
  // With the directory at 8, the entry runs from 10 to 22 and its value sits at 18.
  put16(directory, entries);
  put16(directory + 2, tag);
  put16(directory + 4, type);
  put32(directory + 6, count);
  put16(directory + 10, value);
  return b;
}

TEST(ExifReader, HostileStructuresGiveTheDefaultAndReadNothingOutside) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int orientation;
  };
  // Type 3 is TIFF's 16-bit SHORT and 4 its 32-bit LONG. The cut-off case has 21 bytes: the value
  // at 18 is there, but the entry ends at 22, so it must not count. Likewise 5000 entries need
  // 60000 bytes, and the good first entry must not be taken from such a directory.
  const Case cases[] = {
      {"well formed", Tiff(8, 1, 0x112, 3, 1, 6, 64), 6},
      {"out of range value", Tiff(8, 1, 0x112, 3, 1, 9, 64), 1},
      {"zero value", Tiff(8, 1, 0x112, 3, 1, 0, 64), 1},
      {"wrong type", Tiff(8, 1, 0x112, 4, 1, 6, 64), 1},
      {"two values", Tiff(8, 1, 0x112, 3, 2, 6, 64), 1},
      {"other tag only", Tiff(8, 1, 0x100, 3, 1, 6, 64), 1},
      {"directory past the end", Tiff(4000, 1, 0x112, 3, 1, 6, 64), 1},
      {"directory inside the header", Tiff(2, 1, 0x112, 3, 1, 6, 64), 1},
      {"entries past the end", Tiff(8, 5000, 0x112, 3, 1, 6, 64), 1},
      {"entry cut off", Tiff(8, 1, 0x112, 3, 1, 6, 21), 1},
      {"directory offset near 4 GiB", Tiff(0xFFFFFFF0u, 1, 0x112, 3, 1, 6, 64), 1},
      {"header alone", Tiff(8, 0, 0, 0, 0, 0, 8), 1},
  };
  for (const Case& c : cases) {
    // An exact-size copy on the heap, so a read past its end is caught.
    const std::vector<uint8_t> bytes(c.bytes);
    EXPECT_EQ(TiffOrientation(bytes.data(), bytes.size()), c.orientation) << c.name;
  }
  // The same directory inside a JPEG's Exif segment, and broken segments.
  const std::vector<uint8_t> tiff = Tiff(8, 1, 0x112, 3, 1, 8, 26);
  // `id` must point to at least six bytes; copying by range keeps the two zeros that a string
  // length would stop at.
  const auto jpeg = [&](uint16_t length, const char* id) {
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    b.insert(b.end(), id, id + 6);
    b.insert(b.end(), tiff.begin(), tiff.end());
    return b;
  };
  // The segment length counts its own two bytes but not the marker: 2 + 6 + 26 = 34. Start marker,
  // segment marker and segment make 38 bytes in all.
  EXPECT_EQ(ExifOrientation(jpeg(2 + 6 + 26, "Exif\0\0").data(), 2 + 4 + 6 + 26), 8);
  // 0 and 1 are too short even for the length field, and would wrap if 2 were taken off unsigned;
  // 35 is one byte past the data.
  for (const uint16_t length : {0, 1, 2 + 6 + 27, 0xFFFF}) {
    const std::vector<uint8_t> b = jpeg(length, "Exif\0\0");
    EXPECT_EQ(ExifOrientation(b.data(), b.size()), 1) << length;
  }
  const std::vector<uint8_t> other = jpeg(2 + 6 + 26, "Exig\0\0");
  EXPECT_EQ(ExifOrientation(other.data(), other.size()), 1);
  // A PNG's eXIf chunk and a WebP's EXIF chunk (with or without "Exif\0\0"),
  // whole and with lengths past the data.
  const auto be32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
  const auto le32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  const auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> b;
    for (const auto& part : parts) b.insert(b.end(), part.begin(), part.end());
    return b;
  };
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The last four bytes are the chunk's checksum, left zero. A length of 27 could still borrow a
  // byte from it, but the checksum would then end one past the data, so that case expects the
  // default.
  const auto png = [&](uint32_t length) {
    return join({signature, be32(length), {'e', 'X', 'I', 'f'}, tiff, {0, 0, 0, 0}});
  };
  // The RIFF size counts what follows it: 4 for "WEBP", 8 for the chunk's header, then the data.
  // `riff` and `length` are set apart so that either can be wrong alone.
  const auto webp = [&](uint32_t riff, uint32_t length, std::vector<uint8_t> prefix) {
    return join({{'R', 'I', 'F', 'F'}, le32(riff), {'W', 'E', 'B', 'P', 'E', 'X', 'I', 'F'}, le32(length), prefix, tiff});
  };
  const std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int orientation;
  } chunks[] = {
      {"PNG", png(26), 8},
      {"PNG chunk past the end", png(27), 1},
      {"PNG chunk of 4 GiB", png(0xFFFFFFFFu), 1},
      {"WebP", webp(4 + 8 + 26, 26, {}), 8},
      {"WebP with Exif prefix", webp(4 + 8 + 32, 32, exif), 8},
      {"WebP chunk past the end", webp(4 + 8 + 26, 27, {}), 1},
      {"WebP longer than its data", webp(4 + 8 + 40, 26, {}), 1},
      {"WebP chunk of 4 GiB", webp(4 + 8 + 26, 0xFFFFFFF0u, {}), 1},
      {"WebP shorter than its own header", webp(0, 26, {}), 1},
  };
  for (const auto& c : chunks) EXPECT_EQ(ExifOrientation(c.bytes.data(), c.bytes.size()), c.orientation) << c.name;
}

// A TIFF structure whose first directory points (tag 0x8769) to an EXIF
// directory holding the date taken (tag 0x9003): `count` characters at
// `text_at`, the structure `size` bytes long.
std::vector<uint8_t> DatedTiff(bool little, const std::string& date, uint32_t count, uint32_t exif_at,
                               uint32_t text_at, size_t size) {
  std::vector<uint8_t> b(size, 0);
  const auto put16 = [&](size_t at, uint32_t v) {
    if (at + 2 > b.size()) return;
    b[at + (little ? 0 : 1)] = uint8_t(v);
    b[at + (little ? 1 : 0)] = uint8_t(v >> 8);
  };
  // Byte order turns the halves as well as the bytes in them: little-endian puts the low half
  // first, big-endian the high one.
  const auto put32 = [&](size_t at, uint32_t v) {
    put16(at + (little ? 0 : 2), v & 0xFFFF);
    put16(at + (little ? 2 : 0), v >> 16);
  };
  b[0] = b[1] = little ? 'I' : 'M';
  put16(2, 42);
  put32(4, 8);
  put16(8, 1);  // IFD0: the EXIF directory's place
  put16(10, 0x8769), put16(12, 4), put32(14, 1), put32(18, exif_at);
  put16(exif_at, 1);  // the EXIF directory: the date's place
  put16(exif_at + 2, 0x9003), put16(exif_at + 4, 2), put32(exif_at + 6, count), put32(exif_at + 10, text_at);
  // The date has 19 characters; the twentieth, its closing zero, comes from the zero fill.
  for (size_t i = 0; i < date.size() && text_at + i < b.size(); ++i) b[text_at + i] = uint8_t(date[i]);
  return b;
}

TEST(ExifReader, TheDateTakenIsReadWhereItIsWholeAndAlwaysInside) {
  const std::string date = "2023:07:14 18:05:59";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string taken;
  };
  // The first directory ends at 26, where the EXIF one starts, and text at 60 ends exactly at 80.
  // At 62 it would need 82. From 0xFFFFFFF0, adding 20 in 32 bits wraps to 4, which would look
  // inside.
  const Case cases[] = {
      {"little-endian", DatedTiff(true, date, 20, 26, 60, 80), date},
      {"big-endian", DatedTiff(false, date, 20, 26, 60, 80), date},
      {"no date known: zeros", DatedTiff(true, "0000:00:00 00:00:00", 20, 26, 60, 80), ""},
      {"no date known: spaces", DatedTiff(true, "    :  :     :  :  ", 20, 26, 60, 80), ""},
      {"not a date", DatedTiff(true, "2023-07-14 18:05:59", 20, 26, 60, 80), ""},
      {"a count other than 20", DatedTiff(true, date, 19, 26, 60, 80), ""},
      {"text past the end", DatedTiff(true, date, 20, 26, 62, 80), ""},
      {"text offset near 4 GiB", DatedTiff(true, date, 20, 26, 0xFFFFFFF0u, 80), ""},
      {"EXIF directory past the end", DatedTiff(true, date, 20, 4000, 60, 80), ""},
      {"EXIF directory cut off", DatedTiff(true, date, 20, 26, 60, 34), ""},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes(c.bytes);  // exact size, so a read past its end is caught
    EXPECT_EQ(ExifDateTaken(bytes.data(), bytes.size()), c.taken) << c.name;
  }
  // Inside a JPEG's Exif segment; a picture without EXIF has none.
  const std::vector<uint8_t> tiff = DatedTiff(true, date, 20, 26, 60, 80);
  // The length's high byte is fixed at 0, so the structure may have at most 247 bytes; here 2 + 6
  // + 80 = 88.
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0, uint8_t(2 + 6 + tiff.size()), 'E', 'x', 'i', 'f', 0, 0};
  jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
  EXPECT_EQ(ExifDateTaken(jpeg.data(), jpeg.size()), date);
  const std::vector<uint8_t> plain = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(ExifDateTaken(plain.data(), plain.size()), "");
}

TEST_F(SlidePixelsTest, CutShortFindsTheMissingEndOfEachKind) {
  const VImage noise = Noise(64, 64, 2);
  for (const char* suffix : {".jpg", ".png", ".gif", ".tif", ".webp", ".heic"}) {
    SCOPED_TRACE(suffix);
    std::vector<uint8_t> whole = Save(noise, suffix);
    EXPECT_EQ(CutShort(whole.data(), whole.size()), "");
    // One missing byte must be noticed as well as half the file. Noise hardly compresses, so each
    // whole file is far longer than the 40 bytes of the last cut.
    for (const size_t keep : {whole.size() - 1, whole.size() / 2, size_t(40)}) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
      EXPECT_NE(CutShort(cut.data(), cut.size()), "") << keep;
    }
  }
}

TEST_F(SlidePixelsTest, FittedSizesAreLibvipsThumbnailSizes) {
  struct Case {
    int width, height, box_width, box_height;
  };
  // The thin pictures would scale to 0.3 of a pixel on the short side, and 333 x 777 to 20.57 x
  // 48, so rounding and the least size show. The last two already fit and must not grow.
  const Case cases[] = {{4000, 3000, 1920, 1080}, {3000, 4000, 1920, 1080}, {1921, 1081, 1920, 1080},
                        {1000, 3, 100, 100},     {3, 1000, 100, 100},      {333, 777, 64, 48},
                        {640, 480, 640, 480},    {500, 200, 1920, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ConvertOptions options;
    options.fit_width = c.box_width;
    options.fit_height = c.box_height;
    const PixelSize ours = FittedSize(c.width, c.height, options);
    const VImage theirs = VImage::black(c.width, c.height).thumbnail_image(
        c.box_width, VImage::option()->set("height", c.box_height)->set("size", VIPS_SIZE_DOWN));
    EXPECT_EQ(ours.width, theirs.width());
    EXPECT_EQ(ours.height, theirs.height());
  }
}

// libvips reduces with a Lanczos kernel, ours averages areas: on this
// picture the two differ by 0.54 per channel (0.75 through a scaled JPEG
// decode), a nearest-pixel scaler's result by 4.8 and a wrongly turned one by
// 80. The bound leaves room for the JPEG's own loss.
constexpr double kMostMeanDifference = 2.0;

TEST_F(SlidePixelsTest, TurnedAndShrunkPhotoMatchesLibvipsThumbnail) {
  const VImage upright = PhotoLike(1201, 803);
  // The stored rows are 803 wide and 1201 high; orientation 6 asks for a quarter turn clockwise,
  // which undoes rot270.
  VImage stored = upright.rot270();  // a portrait phone's rows
  stored.set(VIPS_META_ORIENTATION, 6);
  ConvertOptions options;
  options.fit_width = 320;
  options.fit_height = 320;
  const Image theirs = FromVips(stored.thumbnail_image(320, VImage::option()->set("height", 320)));

  const PixelSize shown = FittedSize(upright.width(), upright.height(), options);
  const Image stored_pixels = FromVips(stored);
  // The shrink comes before the turn, so the sides are swapped: the picture shown is 320 x 214,
  // the stored one shrinks to 214 x 320. FromVips drops the tag, hence the 6 given by hand.
  const Image ours = Upright(ShrinkImage(stored_pixels, shown.height, shown.width), 6);
  const double difference = MeanAbsoluteDifference(ours, theirs);
  EXPECT_LT(difference, kMostMeanDifference);
  // The same through a JPEG, shrunk as the JPEG decodes.
  const std::vector<uint8_t> jpeg = EncodeJpeg(stored_pixels, 95);
  const Image decoded = Upright(DecodeJpeg(jpeg.data(), jpeg.size(), DecodeForDrawing(shown.height, shown.width)), 6);
  EXPECT_LT(MeanAbsoluteDifference(decoded, theirs), kMostMeanDifference);
}

TEST_F(SlidePixelsTest, StoreRuleAndTheEncodersRoundTrip) {
  const Image photo = FromVips(PhotoLike(96, 64));
  Image flat{96, 64, std::vector<uint32_t>(96 * 64, 0x102030)};
  // Every seventh pixel gets the second colour, so the picture is not plain and `one_colour` must
  // stay empty.
  for (size_t i = 0; i < flat.pixels.size(); i += 7) flat.pixels[i] = 0xF0E0D0;
  struct Case {
    const char* name;
    const Image* image;
    SlideFormat format;
    char first;
  };
  const Case cases[] = {{"photo", &photo, SlideFormat::Auto, char(0xFF)},
                        {"two colours", &flat, SlideFormat::Auto, 'B'},
                        {"photo as BMP", &photo, SlideFormat::Bmp, 'B'},
                        {"two colours as JPEG", &flat, SlideFormat::Jpeg, char(0xFF)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertOptions options;
    options.format = c.format;
    // The source's kind and size are passed in, not taken from the 96 x 64 image; they appear only
    // in the text of the change.
    const PreparedPicture stored = StoreSlide(*c.image, options, "PNG", {400, 300}, true, false);
    ASSERT_FALSE(stored.bytes.empty());
    EXPECT_EQ(char(stored.bytes[0]), c.first);
    EXPECT_EQ(stored.change, std::string("PNG 400 x 300 to ") + (c.first == 'B' ? "BMP" : "JPEG") + " 96 x 64");
    EXPECT_TRUE(stored.encoded && stored.fitted);
    EXPECT_FALSE(stored.one_colour);
  }
  // A turned picture says so; one of a single colour knows it.
  const Image plain{40, 30, std::vector<uint32_t>(40 * 30, 0xFF336699)};
  const PreparedPicture turned = StoreSlide(plain, ConvertOptions{}, "JPEG", {30, 40}, false, true);
  EXPECT_EQ(turned.change, "JPEG 30 x 40 to BMP 40 x 30, turned upright");
  EXPECT_EQ(turned.one_colour, std::optional<uint32_t>(0x336699));
  // Quality is the one asked: lower quality, fewer bytes, and still near.
  const std::vector<uint8_t> fine = EncodeJpeg(photo, 95), coarse = EncodeJpeg(photo, 50);
  EXPECT_LT(coarse.size(), fine.size());
  EXPECT_LT(MeanAbsoluteDifference(DecodeJpeg(fine.data(), fine.size()), photo), 3.0);
}

}  // namespace
}  // namespace diascope
