// Pictures as authors have them, through the packer's conversion and then the
// player's own decoders.
#include "tools/lib/picture_convert.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bmp_decoder.h"
#include "platform/exception.h"
#include "platform/jpeg_decoder.h"
#include "tools/lib/bmp_writer.h"
#include "tests/tools/vips_pictures.h"

namespace diascope {
namespace {

using vips::VImage;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// An upright picture of four coloured quarters: red top-left, green top-right,
// blue bottom-left, white bottom-right.
VImage Quarters(int width, int height) {
  auto block = [](int w, int h, std::vector<double> colour) {
    return (VImage::black(w, h, VImage::option()->set("bands", 3)) + colour).cast(VIPS_FORMAT_UCHAR);
  };
  const int w = width / 2, h = height / 2;
  VImage top = block(w, h, {255, 0, 0}).join(block(width - w, h, {0, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
  VImage bottom =
      block(w, height - h, {0, 0, 255}).join(block(width - w, height - h, {255, 255, 255}), VIPS_DIRECTION_HORIZONTAL);
  return top.join(bottom, VIPS_DIRECTION_VERTICAL).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// What the player shows of the packed bytes.
Image Shown(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'B') return DecodeBmp(bytes.data(), bytes.size()).image;
  return DecodeJpeg(bytes.data(), bytes.size());
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
  }
  return true;
}

// The colours a little inside each corner: top-left, top-right, bottom-left, bottom-right.
std::vector<uint32_t> Corners(const Image& image) {
  const int x0 = 2, y0 = 2, x1 = image.width - 3, y1 = image.height - 3;
  return {image.At(x0, y0), image.At(x1, y0), image.At(x0, y1), image.At(x1, y1)};
}

void ExpectCorners(const Image& image, std::vector<uint32_t> expected) {
  const std::vector<uint32_t> seen = Corners(image);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Near(seen[i], expected[i])) << "corner " << i << ": " << std::hex << seen[i];
}

class PictureConvertTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("picture_convert_test"), 0); }
};

// A phone stores the sensor's rows and says in the EXIF tag how to turn them.
// The stored pixels here are the upright picture turned back by each tag.
TEST_F(PictureConvertTest, EveryExifOrientationComesOutUpright) {
  struct Size {
    int width, height;
    bool whole_blocks;
  };
  for (const Size size : {Size{48, 32, true}, Size{50, 30, false}}) {
    const VImage upright = Quarters(size.width, size.height);
    const VImage stored[9] = {upright,
                              upright,
                              upright.fliphor(),
                              upright.rot180(),
                              upright.flipver(),
                              upright.rot90().fliphor(),  // transposed
                              upright.rot270(),
                              upright.rot270().fliphor(),  // transversed
                              upright.rot90()};
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + ", " + std::to_string(size.width) + " x " +
                   std::to_string(size.height));
      VImage tagged = stored[orientation].copy();
      tagged.set(VIPS_META_ORIENTATION, orientation);
      const std::vector<uint8_t> jpeg = Save(tagged, ".jpg[Q=95]");
      const PreparedPicture prepared = PreparePicture(jpeg, ConvertOptions{});
      const Image shown = Shown(prepared.bytes);
      EXPECT_EQ(shown.width, size.width);
      EXPECT_EQ(shown.height, size.height);
      ExpectCorners(shown, {kRed, kGreen, kBlue, kWhite});
      if (orientation == 1) {
        EXPECT_EQ(prepared.bytes, jpeg);
        EXPECT_EQ(prepared.change, "");
      } else if (size.whole_blocks) {
        EXPECT_EQ(prepared.change, "turned upright losslessly");
      } else if (prepared.change != "turned upright losslessly") {
        // A turn that would move the partial blocks of an edge (a flip across
        // does): re-encoded, and the progress says it was turned.
        EXPECT_EQ(prepared.change.substr(0, 16), "JPEG 50 x 30 to ");
        EXPECT_EQ(prepared.change.substr(prepared.change.size() - 16), ", turned upright");
      } else {
        EXPECT_NE(orientation, 2);
      }
    }
  }
}

TEST_F(PictureConvertTest, FormatsAuthorsHaveBecomeWhatThePlayerReads) {
  // A transparent right half lands on the show's black; two colours make a
  // small run-length BMP.
  const VImage alpha = (VImage::black(40, 40) + 255).cast(VIPS_FORMAT_UCHAR);
  const VImage half = alpha.extract_area(0, 0, 20, 40).join(VImage::black(20, 40).cast(VIPS_FORMAT_UCHAR),
                                                                  VIPS_DIRECTION_HORIZONTAL);
  const VImage none = VImage::black(40, 40).cast(VIPS_FORMAT_UCHAR);
  const VImage red = VImage::bandjoin({Quarters(40, 40).extract_band(0), none, none, half});
  const VImage png = red.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  // Many colours: a photo-like gradient.
  const VImage photo = VImage::bandjoin({VImage::xyz(64, 48)[0] * 4, VImage::xyz(64, 48)[1] * 5,
                                         VImage::xyz(64, 48)[0] * 2})
                           .cast(VIPS_FORMAT_UCHAR)
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  // Colours that a look at the top rows alone would miss, and a tall picture of
  // few colours (speckled, so that its BMP is the smaller).
  const VImage photo_below_band =
      (VImage::black(64, 80, VImage::option()->set("bands", 3)) + std::vector<double>{10, 20, 30})
          .cast(VIPS_FORMAT_UCHAR)
          .join(photo, VIPS_DIRECTION_VERTICAL)
          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  std::vector<uint8_t> speckles(64 * 400 * 3);
  std::mt19937 rng(8);
  for (size_t i = 0; i < speckles.size(); i += 3) {
    const uint32_t c = std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}[rng() % 4];
    speckles[i] = uint8_t(c >> 16), speckles[i + 1] = uint8_t(c >> 8), speckles[i + 2] = uint8_t(c);
  }
  const VImage tall_speckles = VImage::new_from_memory(speckles.data(), speckles.size(), 64, 400, 3,
                                                            VIPS_FORMAT_UCHAR)
                                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  // 16 bits per sample.
  const VImage deep = (Quarters(32, 32).cast(VIPS_FORMAT_USHORT) * 257)
                          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    char stored;  // 'B' for a BMP, 0xFF for a JPEG, 0 either
    std::vector<uint32_t> corners;
  };
  const Case cases[] = {
      {"PNG with alpha", Save(png, ".png"), 'B', {kRed, kBlack, kBlack, kBlack}},
      {"palette GIF", Save(Quarters(32, 32), ".gif"), 'B', {kRed, kGreen, kBlue, kWhite}},
      {"16-bit TIFF", Save(deep, ".tif"), 'B', {kRed, kGreen, kBlue, kWhite}},
      {"WebP photo", Save(photo, ".webp[lossless]"), char(0xFF), {}},
      {"HEIC photo", Save(photo, ".heic[Q=90]"), char(0xFF), {}},
      {"AVIF photo", Save(photo, ".avif[Q=90]"), char(0xFF), {}},
      {"PNG photo below a flat band", Save(photo_below_band, ".png"), char(0xFF), {}},
      {"tall PNG of four colours in speckles", Save(tall_speckles, ".png"), 'B', {}},
      // Printers' colours do not come back exactly; the corners keep their hue.
      {"CMYK JPEG", Save(Quarters(32, 32).colourspace(VIPS_INTERPRETATION_CMYK), ".jpg[Q=95]"), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedPicture prepared = PreparePicture(c.bytes, ConvertOptions{});
    ASSERT_GE(prepared.bytes.size(), 2u);
    if (c.stored) {
      EXPECT_EQ(char(prepared.bytes[0]), c.stored);
    }
    EXPECT_NE(prepared.change, "");
    const Image shown = Shown(prepared.bytes);
    if (!c.corners.empty()) ExpectCorners(shown, c.corners);
  }
  const std::vector<uint32_t> printed = Corners(Shown(PreparePicture(cases[8].bytes, ConvertOptions{}).bytes));
  for (size_t i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * int(i);  // red, green, blue
    for (int other : {0, 8, 16}) {
      if (other != shift) {
        EXPECT_GT((printed[i] >> shift) & 0xFF, (printed[i] >> other) & 0xFF) << "corner " << i;
      }
    }
  }
  for (int shift : {0, 8, 16}) EXPECT_GT((printed[3] >> shift) & 0xFF, 200u);
}

TEST_F(PictureConvertTest, FitShrinksKeepingTheShapeAndNeverEnlarges) {
  const std::vector<uint8_t> wide = Save(Quarters(400, 100), ".png");
  const std::vector<uint8_t> small_jpeg = Save(Quarters(64, 32), ".jpg");
  ConvertOptions fit;
  fit.fit_width = 100;
  fit.fit_height = 100;
  const Image shrunk = Shown(PreparePicture(wide, fit).bytes);
  EXPECT_EQ(shrunk.width, 100);
  EXPECT_EQ(shrunk.height, 25);
  ExpectCorners(shrunk, {kRed, kGreen, kBlue, kWhite});
  // A bitmap goes through the player's own reader into the same shrink.
  Image quarters{400, 100, {}};
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 400; ++x) quarters.pixels.push_back(y < 50 ? (x < 200 ? kRed : kGreen) : (x < 200 ? kBlue : kWhite));
  }
  const Image shrunk_bmp = Shown(PreparePicture(EncodeBmp(quarters), fit).bytes);
  EXPECT_EQ(shrunk_bmp.width, 100);
  EXPECT_EQ(shrunk_bmp.height, 25);
  ExpectCorners(shrunk_bmp, {kRed, kGreen, kBlue, kWhite});
  // Smaller than the box: as it was, byte for byte.
  EXPECT_EQ(PreparePicture(small_jpeg, fit).bytes, small_jpeg);
  // A phone's portrait photo is fitted as it shows, upright.
  VImage portrait = Quarters(300, 200).rot270();
  portrait.set(VIPS_META_ORIENTATION, 6);  // stored 200 x 300, shown 300 x 200
  fit.fit_width = 150;
  fit.fit_height = 150;
  const Image turned = Shown(PreparePicture(Save(portrait, ".jpg"), fit).bytes);
  EXPECT_EQ(turned.width, 150);
  EXPECT_EQ(turned.height, 100);
  ExpectCorners(turned, {kRed, kGreen, kBlue, kWhite});
}

TEST_F(PictureConvertTest, AStoppedBuildConvertsNothing) {
  ConvertOptions fit;
  fit.fit_width = 100;
  fit.fit_height = 100;
  const std::function<bool()> stopped = [] { return false; };
  EXPECT_THROW(PreparePicture(Save(Quarters(400, 100), ".png"), fit, &stopped), EDecodeCancelled);
}

TEST_F(PictureConvertTest, ForcedFormatsAndUnreadableInput) {
  const std::vector<uint8_t> bmp = Save(Quarters(32, 32), ".png");
  ConvertOptions as_jpeg;
  as_jpeg.format = SlideFormat::Jpeg;
  EXPECT_EQ(PreparePicture(bmp, as_jpeg).bytes[0], 0xFF);
  ConvertOptions as_bmp;
  as_bmp.format = SlideFormat::Bmp;
  const std::vector<uint8_t> photo = Save(Quarters(32, 32), ".jpg");
  const PreparedPicture forced = PreparePicture(photo, as_bmp);
  EXPECT_EQ(forced.bytes[0], 'B');
  ExpectCorners(Shown(forced.bytes), {kRed, kGreen, kBlue, kWhite});
  // A BMP the player reads goes in as it is.
  EXPECT_EQ(PreparePicture(forced.bytes, ConvertOptions{}).bytes, forced.bytes);

  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  try {
    PreparePicture(text, ConvertOptions{});
    ADD_FAILURE() << "text taken as a picture";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("not a picture this packer reads: its first bytes are not those of a JPEG", 0),
              0u) << e.what();
  }
}

// Noise does not compress: a cut leaves part of the rows, which a decoder
// may make up rather than refuse. Every kind is refused, every time, in one
// sentence.
TEST_F(PictureConvertTest, ACutPictureOfEveryKindIsRefused) {
  ConvertOptions as_jpeg;
  as_jpeg.format = SlideFormat::Jpeg;
  ConvertOptions fit;
  fit.fit_width = 64;
  fit.fit_height = 64;
  for (int seed = 1; seed <= 4; ++seed) {
    const VImage noise = VImage::gaussnoise(128, 128, VImage::option()->set("seed", seed)).cast(VIPS_FORMAT_UCHAR);
    const VImage rgb = VImage::bandjoin({noise, noise.rot90(), noise.rot180()})
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    for (const char* format : {".png", ".gif", ".jpg", ".webp", ".tif", ".heic"}) {
      const std::vector<uint8_t> whole = Save(rgb, format);
      for (const size_t keep : {whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4}) {
        SCOPED_TRACE(std::string(format) + " seed " + std::to_string(seed) + ", " + std::to_string(keep) + " of " +
                     std::to_string(whole.size()) + " bytes");
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
        // A JPEG that needs no change is stored as it is: the player's decoder names its damage.
        const bool jpeg = std::string(format) == ".jpg";
        for (const ConvertOptions& options : {fit, as_jpeg}) {
          if (jpeg && options.format == SlideFormat::Jpeg) continue;
          try {
            PreparePicture(cut, options);
            ADD_FAILURE() << "a cut file taken";
          } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(" data ends early"), std::string::npos) << e.what();
          }
        }
      }
    }
  }
}

TEST_F(PictureConvertTest, DescribedAsShownWithoutDecoding) {
  VImage portrait = Quarters(60, 40).rot90();  // stored 40 x 60, shown 60 x 40
  portrait.set(VIPS_META_ORIENTATION, 8);
  const VImage photo = VImage::gaussnoise(48, 32).cast(VIPS_FORMAT_UCHAR);
  std::vector<uint8_t> cut_png = Save(VImage::bandjoin({photo, photo, photo}), ".png");
  cut_png.resize(cut_png.size() - 20);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* format;
    int width, height;
    bool damaged;
  };
  const Case cases[] = {
      {"turned JPEG", Save(portrait, ".jpg"), "JPEG", 60, 40, false},
      {"turned TIFF", Save(portrait, ".tif"), "TIFF", 60, 40, false},
      {"PNG", Save(Quarters(30, 20), ".png"), "PNG", 30, 20, false},
      {"GIF", Save(Quarters(30, 20), ".gif"), "GIF", 30, 20, false},
      {"WebP", Save(Quarters(30, 20), ".webp"), "WebP", 30, 20, false},
      {"HEIC", Save(Quarters(32, 20), ".heic"), "HEIC", 32, 20, false},
      {"BMP", EncodeBmp(Image{5, 3, std::vector<uint32_t>(15, kRed)}), "BMP", 5, 3, false},
      {"cut PNG", cut_png, "PNG", 48, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureSummary summary = DescribePicture(c.bytes);
    EXPECT_EQ(summary.format, c.format);
    EXPECT_EQ(summary.width, c.width);
    EXPECT_EQ(summary.height, c.height);
    EXPECT_EQ(!summary.damage.empty(), c.damaged) << summary.damage;
  }
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_THROW(DescribePicture(text), std::runtime_error);
  const std::vector<uint8_t> bad_bmp = {'B', 'M', 0, 0, 0, 0};
  EXPECT_THROW(DescribePicture(bad_bmp), std::runtime_error);
}

TEST(BmpWriter, FewColoursRunLengthCodedManyAsTrueColourBothAsThePlayerReadsThem) {
  Image flat{300, 3, std::vector<uint32_t>(900, kBlue)};
  flat.pixels[0] = kRed;
  Image busy{20, 20, {}};
  for (int i = 0; i < 400; ++i) busy.pixels.push_back(uint32_t(i * 40503));
  Image noisy{7, 5, {}};  // odd width: rows padded; runs of one colour each
  for (int i = 0; i < 35; ++i) noisy.pixels.push_back(i % 2 ? kWhite : kGreen);
  for (const Image* image : {&flat, &busy, &noisy}) {
    const std::vector<uint8_t> bmp = EncodeBmp(*image);
    const DecodedBmp decoded = DecodeBmp(bmp.data(), bmp.size());
    EXPECT_EQ(decoded.image.width, image->width);
    EXPECT_EQ(decoded.image.height, image->height);
    std::vector<uint32_t> masked;
    for (uint32_t p : image->pixels) masked.push_back(p & 0xFFFFFF);
    EXPECT_EQ(decoded.image.pixels, masked);
  }
  EXPECT_EQ(EncodeBmp(flat)[30], 1);   // RLE8
  EXPECT_EQ(EncodeBmp(busy)[28], 24);  // bits per pixel
  EXPECT_EQ(EncodeBmp(noisy)[30], 0);  // plain rows are smaller than runs of one
}

}  // namespace
}  // namespace diascope
