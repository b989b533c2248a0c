#include "tools/lib/show_preview.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips8>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/software_canvas.h"
#include "saver/slide_placement.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/file_bytes.h"

namespace diascope {
namespace {

using vips::VImage;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

class NoRandom : public RandomSource {
 public:
  int32_t Below(int32_t) override { return 0; }
};

uint32_t PixelAt(const VImage& image, int x, int y) {
  const std::vector<double> p = image.getpoint(x, y);
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
}

// Two plain slides, centred, wiped in from the left in half a second, shown
// on a 64 x 48 screen so that the previews hold the canvas's own pixels.
class ShowPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "preview-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
    WriteFileBytes(dir_ + "red.bmp", EncodeBmp(Image{32, 24, std::vector<uint32_t>(32 * 24, kRed)}));
    WriteFileBytes(dir_ + "green.bmp", EncodeBmp(Image{40, 20, std::vector<uint32_t>(40 * 20, kGreen)}));
    const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                                "show.exe -e wipe-left-right -s centered --transition 5 " + dir_ + "red.bmp " +
                                dir_ + "green.bmp";
    ASSERT_EQ(std::system(command.c_str()), 0);
    options_.screen_width = 64;
    options_.screen_height = 48;
    options_.animation_width = 64;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  std::string dir_;
  PreviewOptions options_;
};

TEST_F(ShowPreviewTest, SheetAndFramesAreTheCanvasAsThePlayerDrawsIt) {
  const std::vector<std::string> written = WriteShowPreview(dir_ + "show.exe", dir_, options_);
  EXPECT_EQ(written, (std::vector<std::string>{dir_ + "contact-sheet.png", dir_ + "slide-01.gif", dir_ + "slide-02.gif"}));

  // Each tile is the slide placed on the screen by the player's placement, drawn
  // on the software canvas; the number covers only the top-left corner.
  const VImage sheet = VImage::new_from_file((dir_ + "contact-sheet.png").c_str());
  NoRandom no_random;
  for (int tile = 0; tile < 2; ++tile) {
    const std::vector<uint8_t> bmp = ReadFileBytes(dir_ + (tile == 0 ? "red.bmp" : "green.bmp"));
    const std::unique_ptr<Picture> picture = LoadBitmapPicture(bmp.data(), bmp.size());
    SoftwareCanvas canvas(64, 48);
    canvas.StretchDraw(*picture, SlideGeometry(picture->Width(), picture->Height(), 64, 48, 64, 48, 0, no_random),
                       Rect{0, 0, 64, 48});
    const int left = 6 + tile * (64 + 12), top = 6;
    for (int y = 24; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(PixelAt(sheet, left + x, top + y), canvas.At(x, y)) << "tile " << tile << " at " << x << "," << y;
      }
    }
  }

  // The first slide's animation: black, then a wipe that uncovers more of the
  // slide from the left at each frame, the slide at rest, and black again.
  const VImage frames = VImage::new_from_file((dir_ + "slide-01.gif").c_str(), VImage::option()->set("n", -1));
  const int count = frames.height() / 48;
  ASSERT_GT(count, 6);
  auto frame_column_red = [&](int frame, int x) { return PixelAt(frames, x, frame * 48 + 24) == kRed; };
  const Rect slide{16, 12, 48, 36};
  for (int x = 0; x < 64; ++x) EXPECT_FALSE(frame_column_red(0, x));
  int rest = -1;
  int uncovered_before = 0;
  for (int f = 1; f < count && rest < 0; ++f) {
    int uncovered = 0;
    while (slide.left + uncovered < slide.right && frame_column_red(f, slide.left + uncovered)) ++uncovered;
    for (int x = slide.left + uncovered; x < 64; ++x) EXPECT_FALSE(frame_column_red(f, x)) << f << ", " << x;
    EXPECT_GE(uncovered, uncovered_before) << "frame " << f;
    uncovered_before = uncovered;
    if (uncovered == slide.right - slide.left) rest = f;
  }
  ASSERT_GT(rest, 1);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= slide.left && x < slide.right && y >= slide.top && y < slide.bottom;
      ASSERT_EQ(PixelAt(frames, x, rest * 48 + y), inside ? kRed : 0u) << x << "," << y;
    }
  }
  for (int x = 0; x < 64; ++x) EXPECT_FALSE(frame_column_red(count - 1, x));
}

TEST_F(ShowPreviewTest, SheetPlacesALargeSlideAsTheShowsPlacementDoes) {
  // 128 x 60 on the 64 x 48 screen: whole, it is shrunk to 64 x 30 at y 9;
  // classic, its top-left part covers the screen.
  WriteFileBytes(dir_ + "wide.bmp", EncodeBmp(Image{128, 60, std::vector<uint32_t>(128 * 60, kRed)}));
  for (const char* placement : {"whole", "as-specified"}) {
    SCOPED_TRACE(placement);
    const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                                "wide.exe -s scale-to-fit --placement " + placement + " " + dir_ + "wide.bmp";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteShowPreview(dir_ + "wide.exe", dir_, options_);
    const VImage sheet = VImage::new_from_file((dir_ + "contact-sheet.png").c_str());
    const bool whole = std::string(placement) == "whole";
    const int left = 6, top = 6;
    EXPECT_EQ(PixelAt(sheet, left + 60, top + 8), whole ? 0u : kRed);
    EXPECT_EQ(PixelAt(sheet, left + 60, top + 9), kRed);
    EXPECT_EQ(PixelAt(sheet, left + 0, top + 38), kRed);
    EXPECT_EQ(PixelAt(sheet, left + 63, top + 38), kRed);
    EXPECT_EQ(PixelAt(sheet, left + 60, top + 39), whole ? 0u : kRed);
  }
}

// The white label box in a tile's top-left corner, as wide as its text: the
// number alone, or the number and the slide's caption.
int LabelWidth(const VImage& sheet, int tile_left) {
  int width = 0;
  while (width < 64 && PixelAt(sheet, tile_left + width, 6 + 1) == 0xFFFFFF) ++width;
  return width;
}

TEST_F(ShowPreviewTest, SheetLabelsEachSlideWithItsCaption) {
  WriteShowPreview(dir_ + "show.exe", dir_, options_);
  const VImage plain = VImage::new_from_file((dir_ + "contact-sheet.png").c_str());
  const int plain_width = LabelWidth(plain, 6);
  ASSERT_GT(plain_width, 4);
  // Captions by file name: "red" and "green" after the numbers.
  const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                              "named.exe --caption name -s centered " + dir_ + "red.bmp " + dir_ + "green.bmp";
  ASSERT_EQ(std::system(command.c_str()), 0);
  options_.screen_width = 200;  // room for the longer labels
  options_.screen_height = 150;
  WriteShowPreview(dir_ + "named.exe", dir_, options_);
  const VImage named = VImage::new_from_file((dir_ + "contact-sheet.png").c_str());
  const int red = LabelWidth(named, 6), green = LabelWidth(named, 6 + 200 + 12);
  EXPECT_GT(red, plain_width + 10);
  EXPECT_GT(green, red);  // "green" is longer than "red"
}

// Random effects and places come out the same whatever the number of jobs,
// and each picture is reported once, counted in the order they finish.
TEST_F(ShowPreviewTest, SeveralJobsDrawWhatOneDraws) {
  const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                              "random.exe -e random -s random-position --transition 5 " + dir_ + "red.bmp " + dir_ +
                              "green.bmp " + dir_ + "red.bmp " + dir_ + "green.bmp";
  ASSERT_EQ(std::system(command.c_str()), 0);
  options_.screen_width = 96;
  for (const int effect : {-1, 0}) {
    SCOPED_TRACE(effect);
    options_.effect = effect;
    std::vector<std::vector<uint8_t>> drawn[2];
    for (const int jobs : {1, 3}) {
      options_.jobs = jobs;
      const std::string out = dir_ + "jobs-" + std::to_string(jobs) + "/";
      ASSERT_EQ(std::system(("mkdir -p " + out).c_str()), 0);
      std::vector<size_t> counted;
      std::multiset<std::string> reported;
      const std::vector<std::string> written =
          WriteShowPreview(dir_ + "random.exe", out, options_, [&](size_t done, size_t total, const std::string& what) {
            counted.push_back(done);
            EXPECT_EQ(total, effect == 0 ? 14u : 4u);
            reported.insert(what);
          });
      for (const std::string& path : written) drawn[jobs > 1].push_back(ReadFileBytes(path));
      EXPECT_EQ(counted.size(), effect == 0 ? 14u : 4u);
      for (size_t i = 0; i < counted.size(); ++i) EXPECT_EQ(counted[i], i + 1);
      EXPECT_EQ(reported.count("slide 3"), 1u);
      EXPECT_EQ(reported.count("effect 8 (zoom)"), effect == 0 ? 1u : 0u);
      EXPECT_EQ(reported.count("effect 10 (pan-and-zoom)"), effect == 0 ? 1u : 0u);
    }
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    for (size_t i = 0; i < drawn[0].size(); ++i) EXPECT_TRUE(drawn[0][i] == drawn[1][i]) << "picture " << i;
  }
}

// A GIF's frames, each 48 pixels high, and how long each shows in ms.
struct Gif {
  VImage frames;
  std::vector<int> delays;
  VImage Frame(int n) const { return frames.extract_area(0, n * 48, 64, 48); }
  int Total() const {
    int total = 0;
    for (const int delay : delays) total += delay;
    return total;
  }
};

Gif ReadGif(const std::string& path) {
  const VImage frames = VImage::new_from_file(path.c_str(), VImage::option()->set("n", -1));
  return Gif{frames, frames.get_array_int("delay")};
}

bool SameFrame(const VImage& a, const VImage& b) { return (a - b).abs().max() == 0; }

// A smooth show's GIF shows its frames every 40 ms; a classic one the steps.
TEST_F(ShowPreviewTest, ASmoothSlideMovesEveryFrameAndAClassicOneAtItsSteps) {
  for (const char* motion : {"smooth", "classic"}) {
    SCOPED_TRACE(motion);
    const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                                "slide.exe -e slide-left-right -s centered --transition 10 --motion " + motion + " " +
                                dir_ + "red.bmp";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteShowPreview(dir_ + "slide.exe", dir_, options_);
    const Gif gif = ReadGif(dir_ + "slide-01.gif");
    // The frames from the first until the slide is in, at rest.
    const VImage rest = gif.Frame(int(gif.delays.size()) - 2);  // before the black end
    int way_in = 1;
    while (way_in < int(gif.delays.size()) && !SameFrame(gif.Frame(way_in), rest)) ++way_in;
    ASSERT_LT(way_in, int(gif.delays.size()));
    if (std::string(motion) == "smooth") {
      EXPECT_NEAR(way_in, 1000 / 40, 2);
      for (int f = 1; f < way_in; ++f) EXPECT_EQ(gif.delays[size_t(f)], 40) << f;
    } else {
      EXPECT_LE(way_in, 1000 / 40 / 2);
      EXPECT_GT(way_in, 2);
    }
  }
}

// Cross-fade blends the slide into the next; Pan and Zoom shows a slice of
// its movement, not the whole sustain.
TEST_F(ShowPreviewTest, ASmoothShowsCrossFadeBlendsAndPanAndZoomMoves) {
  Image ramp{64, 48, {}};
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ramp.pixels.push_back(uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40);
  WriteFileBytes(dir_ + "ramp.bmp", EncodeBmp(ramp));
  const std::string command = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                              "smooth.exe -s centered --transition 5 --sustain 8 " + dir_ + "red.bmp " + dir_ +
                              "green.bmp " + dir_ + "ramp.bmp";
  ASSERT_EQ(std::system(command.c_str()), 0);

  options_.effect = 9;
  WriteShowPreview(dir_ + "smooth.exe", dir_, options_);
  const Gif fade = ReadGif(dir_ + "slide-01.gif");
  const int last = int(fade.delays.size()) - 1;
  EXPECT_EQ(PixelAt(fade.Frame(last), 32, 24), kGreen);
  bool red_seen = false, blend_seen = false;
  for (int f = 0; f < last; ++f) {
    const uint32_t p = PixelAt(fade.Frame(f), 32, 24);
    red_seen = red_seen || p == kRed;
    blend_seen = blend_seen || (red_seen && (p >> 16) > 0x20 && (p >> 16) < 0xE0 && (p >> 8 & 0xFF) > 0x20);
  }
  EXPECT_TRUE(blend_seen);

  options_.effect = 10;
  WriteShowPreview(dir_ + "smooth.exe", dir_, options_);
  const Gif pan = ReadGif(dir_ + "slide-03.gif");
  EXPECT_LT(pan.Total(), 4000);
  const int n = int(pan.delays.size());
  EXPECT_FALSE(SameFrame(pan.Frame(n - 1), pan.Frame(n - 1 - 1000 / 40 / 2)));
}

TEST_F(ShowPreviewTest, EveryEffectOnTheFirstSlideAndClearErrors) {
  // A classic show's eight effects; a smooth show's ten.
  const std::string classic = std::string(DIASCOPE_PACKER) + " -q -p " + dir_ + "player.exe -o " + dir_ +
                              "classic.exe --motion classic " + dir_ + "red.bmp";
  ASSERT_EQ(std::system(classic.c_str()), 0);
  options_.effect = 0;
  for (const auto& [show, last] : {std::pair{"classic.exe", "effect-8-zoom.gif"},
                                   std::pair{"show.exe", "effect-10-pan-and-zoom.gif"}}) {
    SCOPED_TRACE(show);
    const std::vector<std::string> written = WriteShowPreview(dir_ + show, dir_, options_);
    EXPECT_EQ(written.back(), dir_ + last);
    EXPECT_EQ(written.size(), std::string(show) == "show.exe" ? 11u : 9u);
    for (size_t i = 1; i < written.size(); ++i) EXPECT_EQ(::access(written[i].c_str(), R_OK), 0) << written[i];
  }
  WriteFileBytes(dir_ + "not-a-show.exe", {'M', 'Z'});
  EXPECT_THROW(WriteShowPreview(dir_ + "not-a-show.exe", dir_, options_), std::runtime_error);
}

}  // namespace
}  // namespace diascope
