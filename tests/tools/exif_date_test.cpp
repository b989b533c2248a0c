// The date taken, read from camera-style EXIF data in real JPEG files.
#include "tools/lib/exif_date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/picture.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/exif_jpeg.h"

namespace diascope {
namespace {

using test::ExifFields;

// Checks which calendar day ExifDayTaken finds in a file's bytes. WithExif puts EXIF data built
// from an ExifFields into one small encoded JPEG, and DateOf passes the result on, getting back a
// CaptionDate or nothing. One test goes through tag combinations that must all give the day the
// camera wrote, the other through inputs that must give none.
std::optional<CaptionDate> DateOf(const std::vector<uint8_t>& bytes) { return ExifDayTaken(bytes.data(), bytes.size()); }

TEST(ExifDate, ReadsDateTimeOriginalWithOrWithoutTheTagsBesideIt) {
  const std::vector<uint8_t> jpeg = testing::EncodeTestJpeg(testing::JpegOptions{});
  struct Case {
    const char* what;
    // Filled in declaration order: byte order, DateTimeOriginal, IFD0's DateTime, sub-seconds,
    // offset. Fields left out keep their defaults, so {false} still carries 2024:05:12 14:03:27.
    ExifFields fields;
  } cases[] = {
      {"little-endian, alone", {false}},
      {"big-endian, alone", {true}},
      {"with sub-seconds and offset", {false, "2024:05:12 14:03:27", "", "042", "+02:00"}},
      {"big-endian with sub-seconds and offset", {true, "2024:05:12 23:59:59", "", "5", "-07:00"}},
      {"an offset that crosses midnight keeps the camera's day", {false, "2024:05:12 00:30:00", "", "", "+14:00"}},
      {"with the file's changed date beside it", {false, "2024:05:12 14:03:27", "2025:01:02 10:00:00"}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = test::WithExif(jpeg, c.fields);
    EXPECT_EQ(DateOf(file), (CaptionDate{2024, 5, 12})) << c.what;
    // The player still reads the picture.
    EXPECT_EQ(LoadJpegPicture(file.data(), file.size())->Width(), 64) << c.what;
  }
  // A TIFF file holds the same directories itself.
  EXPECT_EQ(DateOf(test::ExifTiff({true, "1999:12:31 08:00:00"})), (CaptionDate{1999, 12, 31}));
}

TEST(ExifDate, AFileWithoutARealDateTakenHasNone) {
  const std::vector<uint8_t> jpeg = testing::EncodeTestJpeg(testing::JpegOptions{});
  std::vector<uint8_t> cut = test::WithExif(jpeg, {});
  // The default fields hold a good date, so the cut alone must make the read fail. The TIFF header
  // (8) and IFD0 (2 + 4 * 12 + 4 = 54) already take 62 bytes, so the file ends before the EXIF
  // directory.
  cut.resize(60);  // inside the EXIF data
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no EXIF data at all", jpeg},
      {"EXIF without DateTimeOriginal, only the changed date", test::WithExif(jpeg, {false, "", "2024:05:12 14:03:27"})},
      {"a camera whose clock was never set", test::WithExif(jpeg, {false, "0000:00:00 00:00:00"})},
      {"the 31st of April", test::WithExif(jpeg, {true, "2024:04:31 10:00:00"})},
      {"not a date", test::WithExif(jpeg, {false, "yesterday, noon"})},
      {"cut inside the EXIF data", cut},
      {"not a picture", {'B', 'M', 0, 0}},
  };
  for (const Case& c : cases) EXPECT_FALSE(DateOf(c.bytes)) << c.what;
}

}  // namespace
}  // namespace diascope
