#include "platform/jpeg_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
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

TEST(JpegCmykTest, FlatInksDecodeToTheNearestLevel) {
  // A flat picture keeps its stored bytes through the DCT, so each channel is
  // exactly the nearest level to (255 - ink) * (255 - black) / 255: no
  // tolerance to hide an off-by-one in the conversion. Adobe files store the
  // inks inverted, others as they are.
  const std::array<uint8_t, 4> colours[] = {
      {255, 255, 255, 255}, {0, 0, 0, 255},   {255, 128, 1, 254}, {128, 128, 128, 128},
      {200, 100, 55, 200},  {37, 18, 218, 37}, {254, 127, 3, 129},  {90, 170, 250, 1},
  };
  for (bool adobe : {true, false}) {
    for (const auto& stored : colours) {
      JpegOptions o = Make(JpegKind::kCmyk, false, false, 0, 16, 16);
      o.quality = 100;
      o.flat_cmyk = stored;
      o.plain_inks = !adobe;
      const std::vector<uint8_t> file = EncodeTestJpeg(o);
      const Image image = DecodeJpeg(file.data(), file.size());
      const auto unlit = [&](int i) { return adobe ? stored[i] : 255 - stored[i]; };
      uint32_t want = 0;
      for (int i = 0; i < 3; ++i) want = want << 8 | uint32_t(std::lround(unlit(i) * unlit(3) / 255.0));
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          ASSERT_EQ(image.At(x, y), want) << std::hex << (adobe ? "Adobe " : "plain ") << int(stored[0]) << " "
                                          << int(stored[1]) << " " << int(stored[2]) << " " << int(stored[3])
                                          << " at " << x << "," << y;
        }
      }
    }
  }
}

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
}

TEST(JpegErrorTest, RefusedDataCarriesLibjpegsMessage) {
  const std::vector<uint8_t> good = Baseline();

  std::vector<uint8_t> no_scan(good.begin(), good.begin() + FindSegment(good, 0xDA));
  EXPECT_EQ(HeaderError(no_scan), "Invalid JPEG file structure: missing SOS marker");

  EXPECT_EQ(HeaderError({}), "Empty input file");
  EXPECT_THAT(HeaderError({'B', 'M', 0, 0, 0, 0}), HasSubstr("Not a JPEG file: starts with 0x42 0x4d"));

  std::vector<uint8_t> twelve_bit = good;
  twelve_bit[FindSegment(good, 0xC0) + 4] = 12;
  EXPECT_EQ(HeaderError(twelve_bit), "Unsupported JPEG data precision 12");

  std::vector<uint8_t> no_tables = good;  // DQT renamed to an unknown APP segment
  no_tables[FindSegment(good, 0xDB) + 1] = 0xEF;
  EXPECT_EQ(HeaderError(no_tables), "");
  EXPECT_EQ(DecodeError(no_tables), "Quantization table 0x00 was not defined");
}

// Files cut by a download or damaged on the way still show what decodes, as
// viewers show them; what had to be made up is reported for the packer.
struct DamageCase {
  const char* name;
  std::vector<uint8_t> file;
  int intact_rows;       // top rows equal to the intact decode
  int grey_from;         // first of the bottom rows that are all grey; 0: none
  const char* damage;    // what DecodeJpeg reports
};

constexpr uint32_t kGrey = 0x808080;

std::vector<DamageCase> DamageCases() {
  const std::vector<uint8_t> good = Baseline();
  const size_t scan = ScanDataStart(good);
  std::vector<DamageCase> cases;
  cases.push_back({"intact", good, 48, 0, ""});
  cases.push_back({"no end marker", std::vector<uint8_t>(good.begin(), good.end() - 2), 48, 0,
                   "the file ends without its end marker; every row was decoded"});
  // The 4:2:0 picture has MCU rows of 16 lines; the data ends inside the second,
  // and smooth colour upsampling blends the lines next to it with the grey.
  cases.push_back({"cut at half its scan data", std::vector<uint8_t>(good.begin(), good.begin() + (scan + good.size()) / 2),
                   15, 33, "the data ends early; rows from about 16 of 48 show grey"});
  std::vector<uint8_t> marker_in_scan = good;
  marker_in_scan[scan + 40] = 0xFF;
  marker_in_scan[scan + 41] = 0xD4;
  cases.push_back({"marker inside the scan data", marker_in_scan, 0, 32,
                   "damaged data from about row 0 of 48 (Corrupt JPEG data: premature end of data segment)"});
  // Sixteen 1-bits (stuffed FF bytes) are no code of the standard tables; libjpeg
  // skips to the next restart marker, and the rows after it are intact again.
  std::vector<uint8_t> bad_code = EncodeTestJpeg(Make(JpegKind::kYCbCr, false, false, 1));
  const size_t restart_scan = ScanDataStart(bad_code);
  for (size_t i = 0; i < 4; ++i) bad_code[restart_scan + 8 + i] = i % 2 ? 0x00 : 0xFF;
  cases.push_back({"bad code before a restart marker", bad_code, 0, 0,
                   "damaged data from about row 0 of 48 (Corrupt JPEG data: bad Huffman code)"});
  return cases;
}

TEST(JpegErrorTest, CutOrDamagedDataDecodesWithItsDamageNamed) {
  const Image intact = DecodeJpeg(Baseline().data(), Baseline().size());
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeaderError(c.file), "");
    std::string damage = "unset";
    const Image image = DecodeJpeg(c.file.data(), c.file.size(), &damage);
    EXPECT_EQ(damage, c.damage);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    for (int y = 0; y < c.intact_rows; ++y) {
      for (int x = 0; x < 64; ++x) ASSERT_EQ(image.At(x, y), intact.At(x, y)) << x << "," << y;
    }
    for (int y = c.grey_from ? c.grey_from : 48; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) ASSERT_EQ(image.At(x, y), kGrey) << x << "," << y;
    }
  }
}

// The rows after the next restart marker come back intact.
TEST(JpegErrorTest, BadCodeResynchronisesAtTheNextRestart) {
  const std::vector<uint8_t> good = EncodeTestJpeg(Make(JpegKind::kYCbCr, false, false, 1));
  const Image intact = DecodeJpeg(good.data(), good.size());
  const DamageCase c = DamageCases().back();
  const Image image = DecodeJpeg(c.file.data(), c.file.size());
  for (int y = 16; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(image.At(x, y), intact.At(x, y)) << x << "," << y;
  }
  EXPECT_NE(image.pixels, intact.pixels);
}

TEST(JpegErrorTest, ProgressiveDataCutNamesTheScan) {
  const std::vector<uint8_t> good = EncodeTestJpeg(Make(JpegKind::kYCbCr, true));
  std::string damage;
  const std::vector<uint8_t> no_end(good.begin(), good.end() - 2);
  DecodeJpeg(no_end.data(), no_end.size(), &damage);
  EXPECT_EQ(damage, "the file ends after scan 10 without its end marker; any later scans are missing");
  // Cut halfway through the first scan's data (a cut inside a scan's header is
  // an error, as the header reads libjpeg's stand-in end marker).
  const size_t first = ScanDataStart(good);
  size_t second = first;
  while (second + 1 < good.size() && !(good[second] == 0xFF && good[second + 1] == 0xDA)) ++second;
  const std::vector<uint8_t> half(good.begin(), good.begin() + long((first + second) / 2));
  DecodeJpeg(half.data(), half.size(), &damage);
  EXPECT_EQ(damage, "the data ends inside scan 1; the rest shows coarse or grey");
}

// Real files often carry a few stray bytes between segments; every pixel is still
// there, so the picture is shown.
TEST(JpegErrorTest, StrayBytesBetweenSegmentsStillDecode) {
  const std::vector<uint8_t> good = Baseline();
  std::vector<uint8_t> file = good;
  file.insert(file.begin() + long(FindSegment(good, 0xDA)), {0x12, 0x34});
  std::string damage = "unset";
  EXPECT_EQ(DecodeJpeg(file.data(), file.size(), &damage).pixels, DecodeJpeg(good.data(), good.size()).pixels);
  EXPECT_EQ(damage, "");
}

// A small file may declare only what it can fill: past 2^26 pixels, at most 1024
// pixels a stored byte. Refused from the header, before any pixel memory exists.
TEST(JpegLimitTest, DeclaredSizesTheDataCannotBackAreRefusedFromTheHeader) {
  struct Case {
    int width, height;
    size_t padded_to;  // file size reached with a comment segment; 0: as encoded
    const char* expected;
  };
  const Case cases[] = {
      {60000, 60000, 0, "JPEG image too large: 60000 x 60000 pixels"},
      {32768, 8, 0, "JPEG image too large: 32768 x 8 pixels"},
      {8, 32768, 0, "JPEG image too large: 8 x 32768 pixels"},
      {30000, 30000, 0, "JPEG image too large for its data: 30000 x 30000 pixels in 1186 bytes"},
      {16384, 4097, 0, "JPEG image too large for its data: 16384 x 4097 pixels in 1186 bytes"},
      {32767, 2048, 0, ""},  // 2^26 - 2048 pixels: any file may declare that
      {12000, 9000, 12000 * 9000 / 1024 - 1, "JPEG image too large for its data: 12000 x 9000 pixels in 105467 bytes"},
      {12000, 9000, 12000 * 9000 / 1024 + 1, ""},
      {32767, 32767, 32767 * 32767 / 1024 + 1, ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = Baseline();
    ASSERT_EQ(file.size(), 1186u);
    SetDimensions(file, c.width, c.height);
    if (c.padded_to > file.size()) {
      // Comment segments of at most 65535 bytes each, before the frame header.
      size_t missing = c.padded_to - file.size();
      while (missing > 0) {
        const size_t body = std::min<size_t>(missing < 4 ? 4 : missing, 60000) - 4 + 2;
        std::vector<uint8_t> com = {0xFF, 0xFE, uint8_t(body >> 8), uint8_t(body)};
        com.resize(body + 2, 'x');
        file.insert(file.begin() + 2, com.begin(), com.end());
        missing = c.padded_to > file.size() ? c.padded_to - file.size() : 0;
      }
    }
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " + std::to_string(file.size()));
    EXPECT_EQ(HeaderError(file), c.expected);
    if (*c.expected) {
      EXPECT_EQ(DecodeError(file), c.expected);
    }
  }
}

// A phone photo of 108 megapixels: progressive, its coefficients alone need more
// than the 256 MiB any file gets, so libjpeg's cap grows with a picture its data
// backs.
TEST(JpegLimitTest, PhonePhotoOf108MegapixelsDecodes) {
  const JpegOptions o = Make(JpegKind::kYCbCr, true, false, 0, 12000, 9000);
  const std::vector<uint8_t> file = EncodeTestJpeg(o);
  const JpegInfo info = ReadJpegHeader(file.data(), file.size());
  EXPECT_EQ(info.width, 12000);
  EXPECT_EQ(info.height, 9000);
  std::string damage = "unset";
  const Image image = DecodeJpeg(file.data(), file.size(), &damage);
  EXPECT_EQ(damage, "");
  ASSERT_EQ(image.width, 12000);
  ASSERT_EQ(image.height, 9000);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{11999, 0}, std::pair{6000, 4500}, std::pair{11999, 8999}}) {
    const uint32_t got = image.At(x, y), want = testing::ExpectedPixel(o.kind, x, y, 12000, 9000);
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 24) << x << "," << y;
    }
  }
}

// A progressive picture keeps all its coefficients in libjpeg's memory: at 8192 x
// 8192 with full-resolution colour that is 384 MiB, beyond the cap of a file that
// does not back its pixels, and it is refused before anything that size is
// allocated.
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
