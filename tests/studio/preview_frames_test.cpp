#include "studio/preview_frames.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vips/vips8>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "studio/show_document.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/show_doubles.h"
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
  // The options a build writes for a new show, which have no control.
  EXPECT_EQ(PreviewSettings(document).random_order, RandomOrder::kShuffle);
  // A picture's key follows what its bytes are made of, and nothing else.
  const std::vector<std::string> keys = PreparedSlideKeys(document);
  ASSERT_EQ(keys.size(), 2u);
  s.sustain = 3;
  document.SetSettings(s);
  EXPECT_EQ(PreparedSlideKeys(document), keys);
  s.fit = std::pair{40, 40};
  document.SetSettings(s);
  EXPECT_NE(PreparedSlideKeys(document)[1], keys[1]);
}

// Slides of one colour each, made ready when the test says, remembering the
// order the show asked them in.
class FakeSupply : public SlideSupply {
 public:
  FakeSupply(std::vector<std::vector<uint8_t>> slides, size_t ready) {
    for (size_t i = 0; i < slides.size(); ++i) {
      slides_.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(slides[i])));
      ready_.push_back(i < ready);
    }
  }
  std::shared_ptr<const std::vector<uint8_t>> Prepared(size_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_.at(index) ? slides_[index] : nullptr;
  }
  void Upcoming(std::vector<size_t> order) override {
    std::lock_guard<std::mutex> lock(mutex_);
    order_ = std::move(order);
  }
  void MakeReady(size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.at(index) = true;
  }
  std::vector<size_t> Order() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> slides_;
  std::vector<bool> ready_;
  std::vector<size_t> order_;
};

std::vector<std::vector<uint8_t>> ColourSlides(size_t count, int32_t width = 48, int32_t height = 32) {
  std::vector<std::vector<uint8_t>> slides;
  for (size_t i = 0; i < count; ++i) slides.push_back(EncodeBmp(Plain(width, height, uint32_t(0x203040 * (i + 1)))));
  return slides;
}

TEST_F(PreviewFramesTest, TheShowStartsWithItsFirstSlideAndWaitsForOneNotYetPrepared) {
  const std::vector<std::vector<uint8_t>> slides = ColourSlides(4);
  FakeSupply supply(slides, 0);
  supply.MakeReady(2);  // the show starts from the third
  PreviewFrames frames(supply, slides.size(), settings_, kScreen, 1, 2);
  EXPECT_EQ(supply.Order(), (std::vector<size_t>{2, 3, 0, 1}));
  frames.Next();
  EXPECT_EQ(frames.WaitingFor(), 0);
  EXPECT_TRUE(frames.AtRest());
  EXPECT_EQ(frames.SlideNumber(), 3);
  frames.Next();
  EXPECT_EQ(frames.WaitingFor(), 4);
  const Image held = frames.Frame();
  frames.Advance(5000);  // still not prepared: the show stands still
  EXPECT_EQ(frames.WaitingFor(), 4);
  EXPECT_EQ(MaxChannelDifference(frames.Frame(), held), 0);
  supply.MakeReady(3);
  frames.Advance(0);
  EXPECT_EQ(frames.WaitingFor(), 0);
  EXPECT_TRUE(frames.AtRest());
  EXPECT_EQ(frames.SlideNumber(), 4);
  EXPECT_EQ(MaxChannelDifference(frames.Frame(), RestFrame(slides[3], settings_, kScreen)), 0);
}

// The saver's captions on the slides and its clock over a smooth show's
// frames: the frame at rest is the plain slide's but for a plate in the
// slide's corner with its caption, and one in the screen's top right.
TEST_F(PreviewFramesTest, CaptionsAndTheClockAreLaidOverTheShowAsTheSaverLaysThem) {
  constexpr Size kWide{320, 240};  // a slide 200 x 150 centred: 60..260 by 45..195
  const std::vector<std::vector<uint8_t>> slides = ColourSlides(2, 200, 150);
  test::BoxTextRaster raster;
  PreviewOverlay overlay;
  overlay.captions = {"Pier", ""};
  overlay.caption = CaptionSource::kText;
  overlay.clock = ClockFace::kTime;
  overlay.minute = [] { return int64_t{1000}; };
  overlay.clock_text = [](int64_t) { return std::string("12:00"); };
  overlay.raster = &raster;
  // Pixels unlike the plain frame's, in the slide's bottom-right quarter, in
  // the screen's top right above the slide, and anywhere else.
  struct Changed {
    int caption = 0, clock = 0, elsewhere = 0;
  };
  const auto changed = [&](const Image& frame, const Image& plain) {
    Changed seen;
    for (int32_t y = 0; y < kWide.height; ++y) {
      for (int32_t x = 0; x < kWide.width; ++x) {
        if (frame.At(x, y) == plain.At(x, y)) continue;
        (x >= 160 && x < 260 && y >= 120 && y < 195 ? seen.caption : x >= 160 && y < 45 ? seen.clock : seen.elsewhere)++;
      }
    }
    return seen;
  };
  for (const Motion motion : {Motion::kSmooth, Motion::kClassic}) {
    SCOPED_TRACE(int(motion));
    ShowSettings settings = settings_;
    settings.motion = motion;
    FakeSupply supply(slides, 2);
    PreviewFrames frames(supply, slides.size(), settings, kWide, 1, 0, overlay);
    frames.Next();
    const Changed first = changed(frames.Frame(), RestFrame(slides[0], settings, kWide));
    EXPECT_GT(first.caption, 0);
    EXPECT_EQ(first.elsewhere, 0);
    // The clock is a smooth show's only.
    EXPECT_EQ(first.clock > 0, motion == Motion::kSmooth);
    frames.Next();  // a slide without a caption
    const Changed second = changed(frames.Frame(), RestFrame(slides[1], settings, kWide));
    EXPECT_EQ(second.caption, 0);
    EXPECT_EQ(second.elsewhere, 0);
    EXPECT_EQ(second.clock > 0, motion == Motion::kSmooth);
  }
}

// The captions and clock a build gives the show.
TEST_F(PreviewFramesTest, TheOverlayIsTheOneABuildGivesTheShow) {
  ShowDocument document;
  document.Add({dir_ + "red.bmp", dir_ + "green.bmp"});
  DocumentSettings s;
  s.caption = CaptionSource::kName;
  s.caption_corner = CaptionCorner::kTopLeft;
  s.clock = ClockFace::kDateTime;
  document.SetSettings(s);
  const auto date_text = [](const CaptionDate& d) { return std::to_string(d.year) + "/" + std::to_string(d.day); };
  const auto red_taken = [&](const std::string& path) -> std::optional<CaptionDate> {
    if (path == dir_ + "red.bmp") return CaptionDate{2024, 5, 12};
    return std::nullopt;
  };
  PreviewOverlay overlay = OverlayOf(document, date_text, red_taken);
  EXPECT_EQ(overlay.captions, (std::vector<std::string>{"red", "green"}));
  EXPECT_EQ(overlay.caption_corner, CaptionCorner::kTopLeft);
  EXPECT_EQ(overlay.clock, ClockFace::kDateTime);
  s.caption = CaptionSource::kDate;
  document.SetSettings(s);
  EXPECT_EQ(OverlayOf(document, date_text, red_taken).captions, (std::vector<std::string>{"2024/12", ""}));
  // Texts: a picture's own; one the code page cannot hold stops a build, and shows none.
  s.caption = CaptionSource::kText;
  document.SetSettings(s);
  ConvertChange change;
  change.caption = std::optional<std::string>("Pier");
  document.SetConvert({1}, change);
  EXPECT_EQ(OverlayOf(document, date_text, red_taken).captions, (std::vector<std::string>{"", "Pier"}));
  change.caption = std::optional<std::string>("\xE6\xB8\xAF");  // a CJK character, beyond code page 1252
  document.SetConvert({0}, change);
  EXPECT_TRUE(OverlayOf(document, date_text, red_taken).captions.empty());
  s.caption = CaptionSource::kNone;
  document.SetSettings(s);
  EXPECT_TRUE(OverlayOf(document, date_text, red_taken).captions.empty());
}

TEST_F(PreviewFramesTest, AFailedSlideEndsTheShowWithItsName) {
  class Failing : public SlideSupply {
    std::shared_ptr<const std::vector<uint8_t>> Prepared(size_t) override {
      throw std::runtime_error("C:\\Photos\\x.jpg: not a picture");
    }
    void Upcoming(std::vector<size_t>) override {}
  } failing;
  try {
    PreviewFrames frames(failing, 2, settings_, kScreen);
    frames.Next();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "C:\\Photos\\x.jpg: not a picture");
  }
}

// Previous goes back through the slides shown, in either order, and Next
// then steps on through the same ones again before new ones are dealt.
TEST_F(PreviewFramesTest, PreviousGoesBackThroughTheSlidesShownAtRest) {
  const std::vector<std::vector<uint8_t>> slides = ColourSlides(5);
  for (const uint8_t order : {0, 1}) {
    SCOPED_TRACE(int(order));
    ShowSettings settings = settings_;
    settings.order = order;
    settings.random_order = RandomOrder::kShuffle;
    FakeSupply supply(slides, slides.size());
    PreviewFrames frames(supply, slides.size(), settings, kScreen, 7);
    frames.Previous();  // nothing before the first
    std::vector<int32_t> shown;
    for (int i = 0; i < 4; ++i) {
      frames.Next();
      shown.push_back(frames.SlideNumber());
    }
    if (order == 0) {
      EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3, 4}));
    }
    frames.Previous();
    EXPECT_TRUE(frames.AtRest());
    EXPECT_EQ(frames.SlideNumber(), shown[2]);
    EXPECT_EQ(MaxChannelDifference(frames.Frame(), RestFrame(slides[size_t(shown[2] - 1)], settings, kScreen)), 0);
    frames.Previous();
    frames.Previous();
    frames.Previous();
    EXPECT_EQ(frames.SlideNumber(), shown[0]);
    for (int i = 1; i < 4; ++i) {
      frames.Next();
      EXPECT_EQ(frames.SlideNumber(), shown[size_t(i)]);
    }
    // From a slide coming in, back to the one before it.
    for (int i = 0; i < 100 && (frames.AtRest() || frames.SlideNumber() == shown[3]); ++i) frames.Advance(50);
    ASSERT_FALSE(frames.AtRest());
    frames.Previous();
    EXPECT_TRUE(frames.AtRest());
    EXPECT_EQ(frames.SlideNumber(), shown[3]);
  }
}

// Shuffled, the preview deals like the saver: every slide once a round, and
// the slides are prepared in the order they are dealt.
TEST_F(PreviewFramesTest, AShuffledShowShowsEverySlideBeforeAnyAgainInTheOrderItPrepares) {
  const std::vector<std::vector<uint8_t>> slides = ColourSlides(6);
  ShowSettings settings = settings_;
  settings.order = 1;
  settings.random_order = RandomOrder::kShuffle;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    FakeSupply supply(slides, slides.size());
    PreviewFrames frames(supply, slides.size(), settings, kScreen, seed);
    frames.Next();
    const std::vector<size_t> order = supply.Order();
    std::vector<int32_t> round{frames.SlideNumber()};
    for (size_t i = 1; i < 6; ++i) {
      frames.Next();
      EXPECT_EQ(size_t(frames.SlideNumber() - 1), order.at(i));
      round.push_back(frames.SlideNumber());
    }
    std::sort(round.begin(), round.end());
    EXPECT_EQ(round, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  }
}

TEST_F(PreviewFramesTest, PortraitSlidesArePairedOnALandscapeScreen) {
  std::vector<std::vector<uint8_t>> slides{EncodeBmp(Plain(20, 40, kRed)), EncodeBmp(Plain(20, 40, kGreen))};
  ShowSettings settings = settings_;
  settings.portrait_pairs = true;
  for (const bool landscape : {true, false}) {
    SCOPED_TRACE(landscape);
    const Size screen = landscape ? kScreen : Size{kScreen.height, kScreen.width};
    FakeSupply supply(slides, slides.size());
    PreviewFrames frames(supply, slides.size(), settings, screen);
    frames.Next();
    const Image& frame = frames.Frame();
    const int32_t y = screen.height / 2;
    EXPECT_EQ(frame.At(landscape ? screen.width / 4 : screen.width / 2, y), kRed);
    EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), kGreen) > 0, landscape);
  }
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
