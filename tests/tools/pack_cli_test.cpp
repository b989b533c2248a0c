// The packer as its user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "payload/blob_res.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pack_options.h"

namespace diascope {
namespace {

struct Result {
  int status;
  std::string output;  // stdout and stderr
};

Result RunPacker(const std::string& arguments) {
  const std::string command = std::string(DIASCOPE_PACKER) + " " + arguments + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  Result result{-1, {}};
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class PackCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "pack-cli-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
    testing::JpegOptions options;
    jpeg_ = testing::EncodeTestJpeg(options);
    WriteFileBytes(dir_ + "a.jpg", jpeg_);
  }
  void TearDown() override {
    FreePictures();
    std::system(("rm -rf " + dir_).c_str());
  }

  std::string Pack(const std::string& arguments) { return "-p " + dir_ + "player.exe -o " + dir_ + "out.exe " + arguments; }

  std::string dir_;
  std::vector<uint8_t> jpeg_;
};

TEST_F(PackCliTest, PacksWhatThePlayerLoadsAndInspectListsIt) {
  const Result packed = RunPacker(Pack("-n 'Sample Show' -u http://example.com/ -k F12 -e zoom -s 3 --order random "
                                 "--transition 35 --sustain 9 " + dir_ + "a.jpg " + dir_ + "a.jpg"));
  ASSERT_EQ(packed.status, 0) << packed.output;

  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gSaverName, "Sample Show");
  EXPECT_EQ(gWebAddress, "http://example.com/");
  EXPECT_EQ(gSlideList.Count(), 2);
  EXPECT_EQ(gPayloadDefaults.Effect(), 8);
  EXPECT_EQ(gPayloadDefaults.Scaling(), 3);
  EXPECT_EQ(gPayloadDefaults.Order(), 1);
  EXPECT_EQ(gPayloadDefaults.TransitionTime(), 35);
  EXPECT_EQ(gPayloadDefaults.SustainTime(), 9);
  EXPECT_EQ(gPayloadDefaults.WebJumpKey(), 0x7B);

  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("slide 2        type 4 jpeg"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("effect 8 (zoom)"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("\"http://example.com/\""), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("show options: placement whole"), std::string::npos) << listed.output;
  EXPECT_EQ(gShowOptions.placement, Placement::kWhole);
  for (const char* rule : {"classic", "as-specified"}) {
    ASSERT_EQ(RunPacker(Pack(std::string("-q --placement ") + rule + " " + dir_ + "a.jpg")).status, 0);
    LoadPayloadFrom(dir_ + "out.exe", true);
    EXPECT_EQ(gShowOptions.placement, Placement::kClassic) << rule;
    EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe").output.find("show options: placement classic"),
              std::string::npos);
  }

  // Packing onto a packed file replaces its payload rather than nesting one.
  ASSERT_EQ(RunPacker("-q -p " + dir_ + "out.exe -o " + dir_ + "again.exe " + dir_ + "a.jpg").status, 0);
  LoadPayloadFrom(dir_ + "again.exe", true);
  EXPECT_EQ(gSlideList.Count(), 1);
}

TEST_F(PackCliTest, RefusesWhatThePlayerCouldNotShowAndWritesNothing) {
  WriteFileBytes(dir_ + "notes.txt", {'h', 'i'});
  std::vector<uint8_t> cut(jpeg_.begin(), jpeg_.begin() + long(testing::ScanDataStart(jpeg_) - 40));
  WriteFileBytes(dir_ + "cut.jpg", cut);
  ASSERT_EQ(std::system(("convert -size 300x300 plasma:fractal " + dir_ + "whole.png").c_str()), 0);
  std::vector<uint8_t> png = ReadFileBytes(dir_ + "whole.png");
  png.resize(png.size() / 2);
  WriteFileBytes(dir_ + "cut.png", png);
  const struct {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {Pack(dir_ + "notes.txt"), 1, "notes.txt: not a picture format this packer reads"},
      {Pack(dir_ + "cut.jpg"), 1, "cut.jpg: Invalid JPEG file structure: missing SOS marker"},
      {Pack(dir_ + "missing.jpg"), 1, "cannot open"},
      {Pack("-t " + dir_ + "notes.txt " + dir_ + "a.jpg"), 1, "notes.txt: not a picture format"},
      {Pack(dir_ + "a.jpg " + dir_ + "cut.png " + dir_ + "a.jpg"), 1, "cut.png: "},
      {Pack("--fit 1920 " + dir_ + "a.jpg"), 2, "invalid value for --fit"},
      {Pack("--fit 0x1080 " + dir_ + "a.jpg"), 2, "invalid value for --fit"},
      {Pack("--format gif " + dir_ + "a.jpg"), 2, "invalid value for --format"},
      {Pack("--quality 101 " + dir_ + "a.jpg"), 2, "invalid value for --quality"},
      {"-p " + dir_ + "a.jpg -o " + dir_ + "out.exe " + dir_ + "a.jpg", 1, "not a stamped player"},
      {Pack("--sustain 0 " + dir_ + "a.jpg"), 2, "invalid value for --sustain"},
      {Pack("--transition 51 " + dir_ + "a.jpg"), 2, "invalid value for --transition"},
      {Pack("-e sparkle " + dir_ + "a.jpg"), 2, "invalid value for --effect"},
      {Pack("--placement cropped " + dir_ + "a.jpg"), 2, "invalid value for --placement"},
      {Pack("--frobnicate " + dir_ + "a.jpg"), 2, "unknown option"},
      {Pack(""), 2, "no slides given"},
      {"-p " + dir_ + "player.exe " + dir_ + "a.jpg", 2, "no output file"},
      {Pack("--sign-password-file " + dir_ + "a.jpg " + dir_ + "a.jpg"), 2, "--sign-password-file without --sign"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result result = RunPacker(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_NE(::access((dir_ + "out.exe").c_str(), F_OK), 0);
  }
}

TEST_F(PackCliTest, WarnsPastAHundredSlides) {
  std::string slides;
  for (int i = 0; i < 101; ++i) slides += " " + dir_ + "a.jpg";
  const Result result = RunPacker(Pack(slides));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("101 slides given; the player shows only the first 100"), std::string::npos)
      << result.output;
}

TEST(PackOptions, ParsesNamesAndNumbers) {
  EXPECT_EQ(ParseEffect("Zoom"), 8);
  EXPECT_EQ(ParseEffect("0"), 0);
  EXPECT_EQ(ParseEffect("9"), std::nullopt);
  EXPECT_EQ(ParseScaling("stretch-to-fit"), 3);
  EXPECT_EQ(ParseScaling("4"), std::nullopt);
  EXPECT_EQ(ParseOrder("random"), 1);
  EXPECT_EQ(ParseOrder("shuffled"), std::nullopt);
  EXPECT_EQ(ParseKey("F1"), 0x70);
  EXPECT_EQ(ParseKey("f24"), 0x87);
  EXPECT_EQ(ParseKey("F25"), std::nullopt);
  EXPECT_EQ(ParseKey("w"), 'W');
  EXPECT_EQ(ParseKey("7"), '7');
  EXPECT_EQ(ParseKey("123"), 123);
  EXPECT_EQ(ParseKey("256"), std::nullopt);
  EXPECT_EQ(ParseKey("space"), 0x20);
  EXPECT_EQ(ParseIntInRange("12x", 0, 50), std::nullopt);
  EXPECT_EQ(ParseIntInRange("-1", 0, 50), std::nullopt);
  EXPECT_EQ(ParseIntInRange("99999999999", 0, 50), std::nullopt);
  EXPECT_EQ(ParseFit("1920x1080"), (std::pair{1920, 1080}));
  EXPECT_EQ(ParseFit("3840X2160"), (std::pair{3840, 2160}));
  for (const char* bad : {"1920", "x1080", "1920x", "0x10", "10x-1", "+10x10", "10x+10", "65536x1", "1x1x1"}) {
    EXPECT_EQ(ParseFit(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ParseSlideFormat("JPG"), SlideFormat::Jpeg);
  EXPECT_EQ(ParseSlideFormat("bmp"), SlideFormat::Bmp);
  EXPECT_EQ(ParseSlideFormat("png"), std::nullopt);
}

// A drawing with few colours goes in as a BMP, a photo as a JPEG fitted to
// the screen size asked, each with a line saying what was done.
TEST_F(PackCliTest, ConvertsAndFitsPicturesAsAuthorsHaveThem) {
  ASSERT_EQ(std::system(("convert -size 400x200 xc:navy -fill yellow -draw 'rectangle 100,100 300,300' " + dir_ +
                         "drawing.png && convert -size 640x480 plasma:fractal " + dir_ + "photo.tif")
                            .c_str()),
            0);
  const Result packed = RunPacker(Pack("--fit 400x400 " + dir_ + "drawing.png " + dir_ + "photo.tif"));
  ASSERT_EQ(packed.status, 0) << packed.output;
  EXPECT_NE(packed.output.find("drawing.png: PNG 400 x 200 to BMP 400 x 200"), std::string::npos) << packed.output;
  EXPECT_NE(packed.output.find("photo.tif: TIFF 640 x 480 to JPEG 400 x 300"), std::string::npos) << packed.output;
  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_NE(listed.output.find("slide 1        type 3 bitmap"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("slide 2        type 4 jpeg"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace diascope

namespace diascope {
namespace {

// A JPEG cut inside its picture data shows partly grey: packed with a warning that
// names the file and what is missing, refused with --strict.
TEST_F(PackCliTest, CutJpegIsPackedWithAWarningOrRefusedWhenStrict) {
  const size_t scan = testing::ScanDataStart(jpeg_);
  WriteFileBytes(dir_ + "half.jpg", std::vector<uint8_t>(jpeg_.begin(), jpeg_.begin() + long((scan + jpeg_.size()) / 2)));
  WriteFileBytes(dir_ + "no-end.jpg", std::vector<uint8_t>(jpeg_.begin(), jpeg_.end() - 2));

  const Result packed = RunPacker(Pack(dir_ + "half.jpg " + dir_ + "no-end.jpg " + dir_ + "a.jpg"));
  ASSERT_EQ(packed.status, 0) << packed.output;
  EXPECT_NE(packed.output.find("warning: " + dir_ + "half.jpg: the data ends early; rows from about 16 of 48 show grey"),
            std::string::npos) << packed.output;
  EXPECT_NE(packed.output.find("warning: " + dir_ + "no-end.jpg: the file ends without its end marker"),
            std::string::npos) << packed.output;
  EXPECT_NE(packed.output.find("a.jpg: stored as it is"), std::string::npos) << packed.output;
  EXPECT_EQ(packed.output.find("warning: " + dir_ + "a.jpg"), std::string::npos) << packed.output;
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gSlideList.Count(), 3);
  FreePictures();
  ASSERT_EQ(std::remove((dir_ + "out.exe").c_str()), 0);

  for (const char* name : {"half.jpg", "no-end.jpg"}) {
    const Result strict = RunPacker(Pack("--strict " + dir_ + "a.jpg " + dir_ + name));
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.output.find(dir_ + name + ": the "), std::string::npos) << strict.output;
    EXPECT_NE(strict.output.find("(refused by --strict)"), std::string::npos) << strict.output;
    EXPECT_NE(::access((dir_ + "out.exe").c_str(), F_OK), 0);
  }
}

TEST_F(PackCliTest, WarnsAboutSlidesLargerThanTheLargestScreens) {
  testing::JpegOptions large;
  large.width = 6000;
  large.height = 6000;  // 144 000 000 bytes decoded
  WriteFileBytes(dir_ + "large.jpg", testing::EncodeTestJpeg(large));
  const Result result = RunPacker(Pack(dir_ + "a.jpg " + dir_ + "large.jpg"));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("warning: " + dir_ + "large.jpg: 6000 x 6000 pixels take 138 MiB of memory while shown, "
                               "and "),
            std::string::npos) << result.output;
  EXPECT_NE(result.output.find(" ms to load here each time it comes; larger than a 3840 x 2160 screen"),
            std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("warning: " + dir_ + "a.jpg"), std::string::npos) << result.output;
  // The warning says what the chosen placement shows.
  EXPECT_NE(result.output.find("screen, it is shrunk to each screen as it comes;"), std::string::npos)
      << result.output;
  const Result classic = RunPacker(Pack("--placement as-specified " + dir_ + "large.jpg"));
  EXPECT_NE(classic.output.find("screen, with classic placement a screen shows only its top-left part"),
            std::string::npos) << classic.output;
  // A 3840 x 2160 slide is no warning; one pixel more is.
  for (const auto& [width, warned] : {std::pair{3840, false}, std::pair{3841, true}}) {
    testing::JpegOptions screen;
    screen.width = width;
    screen.height = 2160;
    WriteFileBytes(dir_ + "screen.jpg", testing::EncodeTestJpeg(screen));
    const Result packed = RunPacker(Pack(dir_ + "screen.jpg"));
    EXPECT_EQ(packed.status, 0) << packed.output;
    EXPECT_EQ(packed.output.find("screen.jpg: " + std::to_string(width) + " x 2160") != std::string::npos, warned)
        << packed.output;
  }
}

}  // namespace
}  // namespace diascope
