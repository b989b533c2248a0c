#include "platform/jpeg_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/platform/jpeg_test_encoder.h"

namespace diascope {
namespace {

using ::testing::HasSubstr;
using testing::EncodeTestJpeg;
using testing::FindSegment;
using testing::JpegKind;
using testing::JpegOptions;
using testing::ScanDataStart;

struct DecodeCase {
  const char* name;
  JpegOptions options;
  int components;
};

std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

class JpegDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Every pixel close to the encoded picture: the worst channel error stays small
// and the average one tiny, which catches swapped channels, inverted inks, wrong
// row order and shifted rows alike.
TEST_P(JpegDecodeTest, DecodesCloseToTheEncodedPicture) {
  const DecodeCase& c = GetParam();
  const std::vector<uint8_t> file = EncodeTestJpeg(c.options);

  const JpegInfo info = ReadJpegHeader(file.data(), file.size());
  EXPECT_EQ(info.width, c.options.width);
  EXPECT_EQ(info.height, c.options.height);
  EXPECT_EQ(info.components, c.components);
  EXPECT_EQ(info.progressive, c.options.progressive);

  const Image image = DecodeJpeg(file.data(), file.size());
  ASSERT_EQ(image.width, c.options.width);
  ASSERT_EQ(image.height, c.options.height);
  ASSERT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height));
  int worst = 0;
  long total = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t got = image.At(x, y);
      const uint32_t want = testing::ExpectedPixel(c.options.kind, x, y, image.width, image.height);
      ASSERT_EQ(got >> 24, 0u) << "padding byte at " << x << "," << y;
      for (int shift : {0, 8, 16}) {
        const int diff = std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF));
        worst = std::max(worst, diff);
        total += diff;
      }
    }
  }
  EXPECT_LE(worst, 24);
  EXPECT_LE(double(total) / (3.0 * image.width * image.height), 2.5);
}

JpegOptions Make(JpegKind kind, bool progressive = false, bool arithmetic = false, int restart_rows = 0,
                 int width = 64, int height = 48) {
  JpegOptions o;
  o.kind = kind;
  o.progressive = progressive;
  o.arithmetic = arithmetic;
  o.restart_rows = restart_rows;
  o.width = width;
  o.height = height;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JpegDecodeTest,
    ::testing::Values(DecodeCase{"Grey", Make(JpegKind::kGrey), 1},
                      DecodeCase{"YCbCr", Make(JpegKind::kYCbCr), 3},
                      DecodeCase{"YCbCrOddSize", Make(JpegKind::kYCbCr, false, false, 0, 37, 23), 3},
                      DecodeCase{"Rgb", Make(JpegKind::kRgb), 3},
                      DecodeCase{"AdobeCmyk", Make(JpegKind::kCmyk), 4},
                      DecodeCase{"AdobeYcck", Make(JpegKind::kYcck), 4},
                      DecodeCase{"Progressive", Make(JpegKind::kYCbCr, true), 3},
                      DecodeCase{"ProgressiveGrey", Make(JpegKind::kGrey, true), 1},
                      DecodeCase{"Arithmetic", Make(JpegKind::kYCbCr, false, true), 3},
                      DecodeCase{"ArithmeticProgressive", Make(JpegKind::kYCbCr, true, true), 3},
                      DecodeCase{"RestartMarkers", Make(JpegKind::kYCbCr, false, false, 1), 3},
                      DecodeCase{"TallerThanOneBatch", Make(JpegKind::kYCbCr, false, false, 0, 40, 333), 3}),
    CaseName);

std::vector<uint8_t> Baseline() { return EncodeTestJpeg(JpegOptions{}); }

void SetDimensions(std::vector<uint8_t>& file, int width, int height) {
  const size_t sof = FindSegment(file, 0xC0);
  ASSERT_NE(sof, 0u);
  file[sof + 5] = uint8_t(height >> 8);
  file[sof + 6] = uint8_t(height);
  file[sof + 7] = uint8_t(width >> 8);
  file[sof + 8] = uint8_t(width);
}

std::string HeaderError(const std::vector<uint8_t>& file) {
  try {
    ReadJpegHeader(file.data(), file.size());
  } catch (const EPictureError& e) {
    return e.what();
  }
  return "";
}

std::string DecodeError(const std::vector<uint8_t>& file) {
  try {
    DecodeJpeg(file.data(), file.size());
  } catch (const EPictureError& e) {
    return e.what();
  }
  return "";
}

TEST(JpegHeaderTest, NeedsNoScanData) {
  std::vector<uint8_t> file = Baseline();
  file.resize(ScanDataStart(file));
  const JpegInfo info = ReadJpegHeader(file.data(), file.size());
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_EQ(DecodeError(file), "Premature end of JPEG file");
}

TEST(JpegErrorTest, RefusedDataCarriesLibjpegsMessage) {
  const std::vector<uint8_t> good = Baseline();
  const size_t scan = ScanDataStart(good);

  std::vector<uint8_t> half(good.begin(), good.begin() + (scan + good.size()) / 2);
  EXPECT_EQ(HeaderError(half), "");
  EXPECT_EQ(DecodeError(half), "Premature end of JPEG file");

  std::vector<uint8_t> no_scan(good.begin(), good.begin() + FindSegment(good, 0xDA));
  EXPECT_EQ(HeaderError(no_scan), "Premature end of JPEG file");

  EXPECT_EQ(HeaderError({}), "Empty input file");
  EXPECT_THAT(HeaderError({'B', 'M', 0, 0, 0, 0}), HasSubstr("Not a JPEG file: starts with 0x42 0x4d"));

  // A marker in the middle of the entropy data: the rest of the picture is lost.
  std::vector<uint8_t> marker_in_scan = good;
  marker_in_scan[scan + 40] = 0xFF;
  marker_in_scan[scan + 41] = 0xD4;
  EXPECT_THAT(DecodeError(marker_in_scan), HasSubstr("Corrupt JPEG data"));

  std::vector<uint8_t> twelve_bit = good;
  twelve_bit[FindSegment(good, 0xC0) + 4] = 12;
  EXPECT_EQ(HeaderError(twelve_bit), "Unsupported JPEG data precision 12");

  std::vector<uint8_t> no_tables = good;  // DQT renamed to an unknown APP segment
  no_tables[FindSegment(good, 0xDB) + 1] = 0xEF;
  EXPECT_EQ(HeaderError(no_tables), "");
  EXPECT_EQ(DecodeError(no_tables), "Quantization table 0x00 was not defined");
}

// Real files often carry a few stray bytes between segments; every pixel is still
// there, so the picture is shown.
TEST(JpegErrorTest, StrayBytesBetweenSegmentsStillDecode) {
  const std::vector<uint8_t> good = Baseline();
  std::vector<uint8_t> file = good;
  file.insert(file.begin() + long(FindSegment(good, 0xDA)), {0x12, 0x34});
  EXPECT_EQ(DecodeJpeg(file.data(), file.size()).pixels, DecodeJpeg(good.data(), good.size()).pixels);
}

TEST(JpegLimitTest, HugeDeclaredSizesAreRefusedFromTheHeader) {
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{60000, 60000}, Case{30000, 30000}, Case{32768, 8}, Case{8, 32768}, Case{16384, 4097}}) {
    std::vector<uint8_t> file = Baseline();
    SetDimensions(file, c.width, c.height);
    const std::string expected =
        "JPEG image too large: " + std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels";
    EXPECT_EQ(HeaderError(file), expected);
    EXPECT_EQ(DecodeError(file), expected);
  }
}

TEST(JpegLimitTest, LargestAllowedSizePassesTheHeader) {
  std::vector<uint8_t> file = Baseline();
  SetDimensions(file, 32767, 2048);  // 2^26 - 2048 pixels
  const JpegInfo info = ReadJpegHeader(file.data(), file.size());
  EXPECT_EQ(info.width, 32767);
  EXPECT_EQ(info.height, 2048);
}

// A progressive picture keeps all its coefficients in libjpeg's memory: at 8192 x
// 8192 with full-resolution colour that is 384 MiB, beyond libjpeg's cap, and it
// is refused before anything that size is allocated.
TEST(JpegLimitTest, ProgressiveCoefficientMemoryIsCapped) {
  JpegOptions o = Make(JpegKind::kYCbCr, true);
  o.full_chroma = true;
  std::vector<uint8_t> file = EncodeTestJpeg(o);
  const size_t sof = FindSegment(file, 0xC2);
  ASSERT_NE(sof, 0u);
  file[sof + 5] = file[sof + 7] = 0x20;  // 8192 x 8192: exactly the pixel cap
  file[sof + 6] = file[sof + 8] = 0x00;
  EXPECT_EQ(HeaderError(file), "");
  EXPECT_EQ(DecodeError(file), "Backing store not supported");
}

// A progressive file's DC refinement scan repeated hundreds of times (it reads one
// bit per block whatever came before, so every copy parses): each repeat costs a
// full pass, so the decoder stops counting at 500.
TEST(JpegLimitTest, ProgressiveScanFloodIsStopped) {
  const std::vector<uint8_t> good = EncodeTestJpeg(Make(JpegKind::kYCbCr, true));
  size_t refine = 0, next = 0;
  for (size_t i = 0; i + 1 < good.size(); ++i) {
    if (good[i] != 0xFF || good[i + 1] != 0xDA) continue;
    if (refine) {
      next = i;
      break;
    }
    const size_t spectral = i + 5 + 2 * size_t(good[i + 4]);  // past Ns and the component list
    if (good[spectral] == 0 && (good[spectral + 2] >> 4) != 0) refine = i;
  }
  ASSERT_NE(next, 0u);
  const std::vector<uint8_t> scan(good.begin() + long(refine), good.begin() + long(next));
  std::vector<uint8_t> flood(good.begin(), good.begin() + long(next));
  for (int i = 0; i < 600; ++i) flood.insert(flood.end(), scan.begin(), scan.end());
  flood.insert(flood.end(), good.begin() + long(next), good.end());
  EXPECT_EQ(DecodeError(flood), "Progressive JPEG image has more than 500 scans");

  // A handful of repeats is tolerated: only the count is capped.
  std::vector<uint8_t> few(good.begin(), good.begin() + long(next));
  for (int i = 0; i < 3; ++i) few.insert(few.end(), scan.begin(), scan.end());
  few.insert(few.end(), good.begin() + long(next), good.end());
  EXPECT_EQ(DecodeError(few), "");
}

}  // namespace
}  // namespace diascope
