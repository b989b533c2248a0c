#include "studio/preview_frames.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vips/vips8>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "studio/show_document.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/bmp_writer.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/imaging_library.h"

namespace diascope {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;
constexpr Size kScreen{96, 64};

Image Plain(int32_t width, int32_t height, uint32_t color) {
  return Image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), color)};
}

// Two plain slides, centred, wiped in from the left in half a second, on a
// screen small enough that the packer's contact sheet holds its own pixels.
class PreviewFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "preview-frames-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    slides_ = {EncodeBmp(Plain(48, 32, kRed)), EncodeBmp(Plain(40, 20, kGreen))};
    WriteFileBytes(dir_ + "red.bmp", slides_[0]);
    WriteFileBytes(dir_ + "green.bmp", slides_[1]);
    settings_.transition_tenths = 5;
    settings_.sustain_seconds = 2;
    settings_.effect = 2;  // wipe from the left
    settings_.scaling = 0;
    settings_.order = 0;
    settings_.placement = Placement::kWhole;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // The packer's contact sheet of the same show: each slide's tile as an image.
  std::vector<Image> PackerTiles() {
    WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
    const std::string packer = std::string(DIASCOPE_PACKER) + " -q ";
    EXPECT_EQ(std::system((packer + "-p " + dir_ + "player.exe -o " + dir_ + "show.exe -e wipe-left-right -s centered " +
                           "--transition 5 --sustain 2 " + dir_ + "red.bmp " + dir_ + "green.bmp").c_str()),
              0);
    EXPECT_EQ(std::system((std::string(DIASCOPE_PACKER) + " preview " + dir_ + "show.exe --screen 96x64 -o " + dir_ +
                           " 2>/dev/null").c_str()),
              0);
    StartImagingLibrary();
    const vips::VImage sheet = vips::VImage::new_from_file((dir_ + "contact-sheet.png").c_str());
    std::vector<Image> tiles;
    for (int n = 0; n < 2; ++n) {
      const vips::VImage area = sheet.extract_area(6 + n * (kScreen.width + 12), 6, kScreen.width, kScreen.height);
      size_t size = 0;
      uint8_t* rgb = static_cast<uint8_t*>(area.write_to_memory(&size));
      Image tile = Plain(kScreen.width, kScreen.height, 0);
      for (size_t i = 0; i < tile.pixels.size() && 3 * i + 2 < size; ++i) {
        tile.pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
      }
      g_free(rgb);
      tiles.push_back(tile);
    }
    return tiles;
  }

  std::string dir_;
  std::vector<std::vector<uint8_t>> slides_;
  ShowSettings settings_;
};

// The tile's top-left corner carries the slide's number.
bool SameOutsideLabel(const Image& frame, const Image& tile) {
  for (int y = 0; y < kScreen.height; ++y) {
    for (int x = 0; x < kScreen.width; ++x) {
      if ((x >= 20 || y >= 20) && frame.At(x, y) != tile.At(x, y)) return false;
    }
  }
  return true;
}

TEST_F(PreviewFramesTest, PlaysThePlayersTransitionAndRestsOnThePackersFrame) {
  const std::vector<Image> tiles = PackerTiles();
  PreviewFrames frames(slides_, settings_, kScreen);
  EXPECT_EQ(frames.SlideNumber(), 0);
  EXPECT_EQ(MaxChannelDifference(frames.Frame(), Plain(96, 64, 0)), 0);

  // The window is cleared for 100 ms, then the red slide wipes in from the
  // left over 500 ms: half-way its left half is in.
  frames.Advance(100 + 250);
  EXPECT_EQ(frames.SlideNumber(), 1);
  EXPECT_FALSE(frames.AtRest());
  EXPECT_EQ(frames.Frame().At(26, 30), kRed);
  EXPECT_EQ(frames.Frame().At(70, 30), 0u);
  const Image red_at_rest = RestFrame(slides_[0], settings_, kScreen);
  const Image green_at_rest = RestFrame(slides_[1], settings_, kScreen);
  EXPECT_TRUE(SameOutsideLabel(red_at_rest, tiles[0]));
  EXPECT_TRUE(SameOutsideLabel(green_at_rest, tiles[1]));

  // Next from a slide coming in: that slide, at rest.
  PreviewFrames second(slides_, settings_, kScreen);
  second.Advance(350);
  second.Next();
  EXPECT_TRUE(second.AtRest());
  EXPECT_EQ(second.SlideNumber(), 1);
  EXPECT_EQ(MaxChannelDifference(second.Frame(), red_at_rest), 0);

  frames.Advance(250);
  EXPECT_TRUE(frames.AtRest());
  EXPECT_EQ(frames.SlideNumber(), 1);
  EXPECT_EQ(MaxChannelDifference(frames.Frame(), red_at_rest), 0);
  // Next from a slide at rest: the one after it, after the sustain, the way
  // out, the pause and its way in.
  const int64_t red_in = frames.NowMs();
  frames.Next();
  EXPECT_TRUE(frames.AtRest());
  EXPECT_EQ(frames.SlideNumber(), 2);
  EXPECT_EQ(MaxChannelDifference(frames.Frame(), green_at_rest), 0);
  EXPECT_GE(frames.NowMs() - red_in, 2000 + 100 + 2 * 450);
  frames.Next();
  EXPECT_EQ(frames.SlideNumber(), 1);
  EXPECT_EQ(MaxChannelDifference(frames.Frame(), red_at_rest), 0);
}

// Random effects, order and positions come from the seed, and each step ends
// only when the player's code has drawn it: two previews agree frame by frame.
TEST_F(PreviewFramesTest, TheSameSeedGivesTheSameFrames) {
  ShowSettings random = settings_;
  random.effect = 0;
  random.order = 1;
  random.scaling = 1;
  random.sustain_seconds = 1;
  slides_.push_back(EncodeBmp(Plain(30, 50, 0x0000FF)));
  PreviewFrames one(slides_, random, kScreen, 7), two(slides_, random, kScreen, 7);
  for (int step = 0; step < 60; ++step) {
    one.Advance(97);
    two.Advance(97);
    ASSERT_EQ(MaxChannelDifference(one.Frame(), two.Frame()), 0) << "at " << one.NowMs() << " ms";
    ASSERT_EQ(one.SlideNumber(), two.SlideNumber());
  }
  EXPECT_EQ(one.NowMs(), 60 * 97);
}

// A smooth show is the player's own smooth show on the preview's clock: its
// transition moves at every 40 ms step where the classic one moves at its
// steps, and Next lands on the picture the classic effect rests on.
TEST_F(PreviewFramesTest, ASmoothShowMovesAtEveryStepAndRestsWhereTheClassicDoes) {
  int moved[2] = {};
  for (const Motion motion : {Motion::kClassic, Motion::kSmooth}) {
    ShowSettings settings = settings_;
    settings.motion = motion;
    PreviewFrames frames(slides_, settings, kScreen);
    frames.Advance(100);  // the cleared window
    Image before = frames.Frame();
    for (int step = 0; step < 500 / 40; ++step) {
      frames.Advance(40);
      ASSERT_FALSE(frames.AtRest()) << int(motion) << " at " << frames.NowMs();
      if (MaxChannelDifference(frames.Frame(), before) != 0) ++moved[motion == Motion::kSmooth];
      before = frames.Frame();
    }
  }
  EXPECT_EQ(moved[1], 500 / 40);
  EXPECT_LT(moved[0], moved[1]);
  EXPECT_GT(moved[0], 1);

  ShowSettings smooth = settings_;
  smooth.motion = Motion::kSmooth;
  for (const int effect : {2, 6, 9}) {
    SCOPED_TRACE(effect);
    smooth.effect = uint8_t(effect);
    PreviewFrames frames(slides_, smooth, kScreen);
    frames.Advance(300);
    frames.Next();
    EXPECT_TRUE(frames.AtRest());
    EXPECT_EQ(frames.SlideNumber(), 1);
    EXPECT_EQ(MaxChannelDifference(frames.Frame(), RestFrame(slides_[0], smooth, kScreen)), 0);
    frames.Next();
    EXPECT_TRUE(frames.AtRest());
    EXPECT_EQ(frames.SlideNumber(), 2);
    EXPECT_EQ(MaxChannelDifference(frames.Frame(), RestFrame(slides_[1], smooth, kScreen)), 0);
  }
}

TEST_F(PreviewFramesTest, ASlideThePlayerCannotReadIsNamed) {
  slides_.push_back({'n', 'o', 't'});
  try {
    PreviewFrames frames(slides_, settings_, kScreen);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("slide 3: ", 0), 0u) << e.what();
  }
  EXPECT_THROW(PreviewFrames({}, settings_, kScreen), std::runtime_error);
}

// The preview shows the pictures as the saver will hold them: fitted and
// converted as a build does, a bitmap that needs nothing as it is.
TEST_F(PreviewFramesTest, SlidesArePreparedAsABuildPreparesThem) {
  testing::JpegOptions jpeg;  // 64 x 48
  WriteFileBytes(dir_ + "photo.jpg", testing::EncodeTestJpeg(jpeg));
  ShowDocument document;
  document.Add({dir_ + "red.bmp", dir_ + "photo.jpg"});
  DocumentSettings s;
  s.fit = std::pair{48, 48};  // the red slide fits as it is
  s.effect = 3;
  s.sustain = 9;
  document.SetSettings(s);
  EXPECT_TRUE(PreparedSlideBytes(document, 0) == slides_[0]);
  const std::vector<uint8_t> photo = PreparedSlideBytes(document, 1);
  const std::unique_ptr<Picture> fitted = LoadJpegPicture(photo.data(), photo.size());
  EXPECT_EQ(fitted->Width(), 48);
  EXPECT_EQ(fitted->Height(), 36);
  EXPECT_THROW(PreparedSlideBytes(document, 2), std::out_of_range);
  const ShowSettings show = PreviewSettings(document.Settings());
  EXPECT_EQ(show.effect, 3);
  EXPECT_EQ(show.sustain_seconds, 9);
  EXPECT_EQ(show.transition_tenths, 20);
  EXPECT_EQ(show.scaling, 2);
  EXPECT_EQ(show.placement, Placement::kWhole);
  EXPECT_EQ(show.motion, Motion::kSmooth);
}

TEST(ScaleToPane, FitsTheFrameCentredAveragingDownAndRepeatingUp) {
  const Image frame{4, 2, {0x101010, 0x303030, 0x00FF00, 0x00FF00, 0x101010, 0x303030, 0x00FF00, 0x00FF00}};
  const struct {
    Size pane;
    Image expected;
  } cases[] = {
      {{2, 1}, Image{2, 1, {0x202020, 0x00FF00}}},
      {{2, 3}, Image{2, 3, {0, 0, 0x202020, 0x00FF00, 0, 0}}},
      {{4, 2}, frame},
      {{8, 4},
       Image{8, 4, {0x101010, 0x101010, 0x303030, 0x303030, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
                    0x101010, 0x101010, 0x303030, 0x303030, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
                    0x101010, 0x101010, 0x303030, 0x303030, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
                    0x101010, 0x101010, 0x303030, 0x303030, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}}},
      {{6, 1}, Image{6, 1, {0, 0, 0x202020, 0x00FF00, 0, 0}}},
      {{0, 0}, Image{0, 0, {}}},
  };
  for (const auto& c : cases) {
    const Image pane = ScaleToPane(frame, c.pane);
    EXPECT_EQ(MaxChannelDifference(pane, c.expected), 0) << c.pane.width << "x" << c.pane.height;
  }
  EXPECT_EQ(MaxChannelDifference(frame, Image{2, 4, frame.pixels}), -1);
  Image off = frame;
  off.pixels[4] = 0x101710;  // green off by 7
  EXPECT_EQ(MaxChannelDifference(frame, off), 7);
}

}  // namespace
}  // namespace diascope
