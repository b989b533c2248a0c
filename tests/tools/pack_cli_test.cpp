// The packer as its user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "payload/blob_res.h"
#include "settings/show_options.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/exif_jpeg.h"
#include "tests/support/run_packer.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/pack_options.h"

namespace diascope {
namespace {

using Result = test::PackerResult;
using test::RunPacker;

class PackCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of one another's folders.
    // Tests within one process reuse the same name, which works because TearDown removes the
    // folder after each.
    dir_ = ::testing::TempDir() + "pack-cli-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
    testing::JpegOptions options;
    jpeg_ = testing::EncodeTestJpeg(options);
    WriteFileBytes(dir_ + "a.jpg", jpeg_);
  }
  // Runs after tests that loaded nothing too, so FreePictures must cope with having no pictures to
  // free.
  void TearDown() override {
    FreePictures();
    std::system(("rm -rf " + dir_).c_str());
  }

  // The arguments are shell text: a caller quotes values that hold blanks, as in -n 'Sample Show',
  // and separates items with spaces. The output is fixed as out.exe in dir_, which is where the
  // tests look for it.
  std::string Pack(const std::string& arguments) { return "-p " + dir_ + "player.exe -o " + dir_ + "out.exe " + arguments; }

  // Ends with a slash, so a file name is appended to it directly.
  std::string dir_;
  // The bytes of a.jpg, a picture of 64 x 48 pixels, kept so that tests can cut them short or add
  // EXIF data without reading the file again.
  std::vector<uint8_t> jpeg_;
};

TEST_F(PackCliTest, CaptionsFromTheDateTakenTheFileNameOrTheShowFileAndAClock) {
  // EXIF writes a date with colons and a time after it. The caption keeps the day alone, so
  // "2024:05:12 14:03:27" comes back as {2024, 5, 12}. The plain a.jpg has no EXIF date and serves
  // as the other case.
  WriteFileBytes(dir_ + "taken.jpg", test::WithExif(jpeg_, {false, "2024:05:12 14:03:27", "", "042", "+02:00"}));
  const Result dated = RunPacker(Pack("--caption date " + dir_ + "taken.jpg " + dir_ + "a.jpg"));
  ASSERT_EQ(dated.status, 0) << dated.output;
  EXPECT_NE(dated.output.find("a.jpg): no date taken in its EXIF data; it shows no caption"), std::string::npos)
      << dated.output;
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gShowOptions.caption, CaptionSource::kDate);
  // No corner was given on the command line, so this is the default one.
  EXPECT_EQ(gShowOptions.caption_corner, CaptionCorner::kBottomRight);
  // The list keeps one entry per slide. The undated second slide holds an empty entry rather than
  // none, since dropping it would shift the captions of the slides after it.
  EXPECT_EQ(gSlideCaptions, (std::vector<SlideCaption>{{SlideCaption::Kind::kDate, "", {2024, 5, 12}}, {}}));
  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_NE(listed.output.find("pairs off, caption date in the bottom-right corner\n"), std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("caption of slide 1: taken 2024-05-12\n"), std::string::npos) << listed.output;
  // The captions must be counted as part of the payload; inspect would otherwise report them as
  // bytes left over behind it.
  EXPECT_EQ(listed.output.find("bytes after the payload"), std::string::npos) << listed.output;

  // Option values are matched without regard to case, and a name caption drops both the folder and
  // the extension: taken.jpg gives "taken".
  ASSERT_EQ(RunPacker(Pack("-q --caption name --caption-corner TOP-LEFT " + dir_ + "taken.jpg")).status, 0);
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gShowOptions.caption_corner, CaptionCorner::kTopLeft);
  EXPECT_EQ(gSlideCaptions, (std::vector<SlideCaption>{{SlideCaption::Kind::kText, "taken", {}}}));

  // A slide's own caption asks for texts; the code page holds them as the name.
  const std::string long_caption(70, 'w');
  // The paths have no folder and are taken from the show file's own folder, which is why out.exe
  // can be loaded from dir_ below. The three slides cover a caption with an accent, a bare path
  // with no caption, and a caption over the suggested length.
  const std::string show = "player = \"player.exe\"\noutput = \"out.exe\"\ncaption_corner = \"top-right\"\n"
                           "slides = [{ path = \"a.jpg\", caption = \"Caf\u00e9 du port\" }, \"a.jpg\",\n"
                           "  { path = \"a.jpg\", caption = \"" + long_caption + "\" }]\n";
  WriteFileBytes(dir_ + "show.toml", std::vector<uint8_t>(show.begin(), show.end()));
  const Result from_file = RunPacker(dir_ + "show.toml");
  ASSERT_EQ(from_file.status, 0) << from_file.output;
  // Length is a matter for a warning, not a refusal: 70 characters exceed the 60 or so a screen
  // shows, yet the status stays 0 and the comparison below finds the caption stored uncut.
  EXPECT_NE(from_file.output.find("is 70 characters long; a screen shows about 60 whole"), std::string::npos)
      << from_file.output;
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gShowOptions.caption, CaptionSource::kText);
  EXPECT_EQ(gShowOptions.caption_corner, CaptionCorner::kTopRight);
  // The show file is UTF-8, while the payload holds the code page's bytes, so the accented letter
  // comes back as the single byte E9.
  EXPECT_EQ(gSlideCaptions, (std::vector<SlideCaption>{{SlideCaption::Kind::kText, "Caf\xE9 du port", {}},
                                                       {},
                                                       {SlideCaption::Kind::kText, long_caption, {}}}));
  EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe").output.find("caption of slide 1: \"Caf\u00e9 du port\""),
            std::string::npos);

  // The clock: on the command line or in the show file, smooth motion only.
  ASSERT_EQ(RunPacker(Pack("-q --clock date-time --clock-monitors primary " + dir_ + "a.jpg")).status, 0);
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gShowOptions.clock, ClockFace::kDateTime);
  EXPECT_EQ(gShowOptions.clock_monitors, ClockMonitors::kPrimary);
  EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe").output.find("pairs off, clock date-time on the primary monitor\n"),
            std::string::npos);
  // Sets the clock but not its monitors, so the kEvery checked below is the default. The earlier
  // saver held kPrimary, which shows that the value was not simply left over from the last load.
  const std::string clock_show = "player = \"player.exe\"\noutput = \"out.exe\"\nclock = \"time\"\nslides = [\"a.jpg\"]\n";
  WriteFileBytes(dir_ + "clock.toml", std::vector<uint8_t>(clock_show.begin(), clock_show.end()));
  ASSERT_EQ(RunPacker("-q " + dir_ + "clock.toml").status, 0);
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gShowOptions.clock, ClockFace::kTime);
  EXPECT_EQ(gShowOptions.clock_monitors, ClockMonitors::kEvery);
  // Each option is valid alone; it is the pair that is refused, so this ends with status 2 like
  // any other wrong request.
  const Result classic_clock = RunPacker(Pack("--clock time --motion classic " + dir_ + "a.jpg"));
  EXPECT_EQ(classic_clock.status, 2);
  EXPECT_NE(classic_clock.output.find("the clock needs smooth motion (--motion smooth)"), std::string::npos)
      << classic_clock.output;

  const Result wrong = RunPacker(Pack("--caption sideways " + dir_ + "a.jpg"));
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.output.find("expected none, text, date or name"), std::string::npos) << wrong.output;
}

TEST_F(PackCliTest, PacksWhatThePlayerLoadsAndInspectListsIt) {
  // Gives options by name and by number so that both kinds are seen in the payload: zoom is stored
  // as 8, random order as 1 and scaling 3 as it stands. The transition counts tenths of a second,
  // so 35 is 3.5 seconds, while the sustain time counts whole seconds.
  const Result packed = RunPacker(Pack("-n 'Sample Show' -u http://example.com/ -k F12 -e zoom -s 3 --order random "
                                 "--transition 35 --sustain 9 " + dir_ + "a.jpg " + dir_ + "a.jpg"));
  ASSERT_EQ(packed.status, 0) << packed.output;

  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gSaverName, "Sample Show");
  EXPECT_EQ(gWebAddress, "http://example.com/");
  // The same file given twice makes two slides; repeats are not merged.
  EXPECT_EQ(gSlideList.Count(), 2);
  EXPECT_EQ(gPayloadDefaults.Effect(), 8);
  EXPECT_EQ(gPayloadDefaults.Scaling(), 3);
  EXPECT_EQ(gPayloadDefaults.Order(), 1);
  EXPECT_EQ(gPayloadDefaults.TransitionTime(), 35);
  EXPECT_EQ(gPayloadDefaults.SustainTime(), 9);
  // F1 is key code 0x70, so F12 is 0x70 + 11 = 0x7B, which inspect prints below as 123.
  EXPECT_EQ(gPayloadDefaults.WebJumpKey(), 0x7B);

  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("slide 2        type 4 jpeg"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("  64 x 48 pixels\n"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("effect 8 (zoom)"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("web-jump key 123 (F12)\n"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("\"http://example.com/\""), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find(
                "show options: placement whole, monitors each, motion smooth, random order shuffle, pairs off\n"),
            std::string::npos)
      << listed.output;
  // The command set none of these, so the comparison pins the defaults. It compares whole
  // structures, so a default that changes in another member of ShowOptions also shows up here.
  EXPECT_EQ(gShowOptions, (ShowOptions{Placement::kWhole, MonitorMode::kEach, Motion::kSmooth, RandomOrder::kShuffle}));
  for (const char* mode : {"same", "PRIMARY"}) {
    ASSERT_EQ(RunPacker(Pack(std::string("-q --monitors ") + mode + " " + dir_ + "a.jpg")).status, 0);
    LoadPayloadFrom(dir_ + "out.exe", true);
    // The first letter tells the two modes apart. "PRIMARY" is in capitals on purpose, to show
    // that case does not matter.
    const bool same = mode[0] == 's';
    EXPECT_EQ(gShowOptions, (ShowOptions{Placement::kWhole, same ? MonitorMode::kSame : MonitorMode::kPrimary,
                                         Motion::kSmooth, RandomOrder::kShuffle}));
    EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe").output.find(same ? "monitors same" : "monitors primary"),
              std::string::npos);
  }
  for (const char* motion : {"classic", "Smooth"}) {
    ASSERT_EQ(RunPacker(Pack(std::string("-q --motion ") + motion + " " + dir_ + "a.jpg")).status, 0);
    LoadPayloadFrom(dir_ + "out.exe", true);
    // "Smooth" starts with a capital S, so testing for a small c is enough to separate it from
    // "classic".
    const bool classic = motion[0] == 'c';
    EXPECT_EQ(gShowOptions, (ShowOptions{Placement::kWhole, MonitorMode::kEach,
                                         classic ? Motion::kClassic : Motion::kSmooth, RandomOrder::kShuffle}));
    EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe").output.find(classic ? "motion classic," : "motion smooth,"),
              std::string::npos);
  }
  // Given together with --order random, but stored apart from it: the order says that slides come
  // at random, and random_order says by which method.
  ASSERT_EQ(RunPacker(Pack("-q --order random --random-order Classic --pairs " + dir_ + "a.jpg")).status, 0);
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gShowOptions.random_order, RandomOrder::kClassic);
  EXPECT_TRUE(gShowOptions.portrait_pairs);
  EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe").output.find("random order classic, pairs on\n"),
            std::string::npos);
  // "as-specified" is a second spelling of classic. Both are stored as kClassic, so inspect shows
  // the one name "classic" whichever was typed.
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
  // The file packed onto held a slide of its own, so a count of 2 would mean its old payload had
  // been kept.
  EXPECT_EQ(gSlideList.Count(), 1);
}

// The two effects only smooth motion draws are packed and listed by name in
// a smooth show, and refused before anything is written in a classic one,
// which would play them as Cut.
TEST_F(PackCliTest, CrossFadeAndPanAndZoomNeedASmoothShow) {
  // Names neither player nor output; Pack supplies both. With "-e 9" the effect comes from the
  // command line and the motion from this file, so the check must run on the merged options and
  // not on either source alone.
  const std::string classic = "motion = \"classic\"\nslides = [\"a.jpg\"]\n";
  WriteFileBytes(dir_ + "classic.toml", std::vector<uint8_t>(classic.begin(), classic.end()));
  const std::string needs = "diascope-pack: the cross-fade effect needs smooth motion (--motion smooth)\n";
  // The refused pairs come with the effect first and with the motion first, since the check has to
  // wait until the whole command line is read. Numbers and names are held to the same rule: 10 and
  // pan-and-zoom give one message.
  const struct {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"-e cross-fade " + dir_ + "a.jpg", 0, "effect 9 (cross-fade)"},
      {"--effect Pan-And-Zoom --motion smooth " + dir_ + "a.jpg", 0, "effect 10 (pan-and-zoom)"},
      {"-e 10 " + dir_ + "a.jpg", 0, "effect 10 (pan-and-zoom)"},
      {"-e cross-fade --motion classic " + dir_ + "a.jpg", 2, needs},
      {"--motion classic -e 10 " + dir_ + "a.jpg", 2,
       "diascope-pack: the pan-and-zoom effect needs smooth motion (--motion smooth)\n"},
      {"-e 9 " + dir_ + "classic.toml", 2, needs},
      {"-e 11 " + dir_ + "a.jpg", 2, "--effect: expected one of random, cut, wipe-left-right, wipe-top-bottom, "
                                     "zigzag-tiles, random-tiles, slide-left-right, slide-top-bottom, zoom, "
                                     "cross-fade, pan-and-zoom, or 0 to 10; not '11'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Without this, a saver left by an earlier successful case would make the check that a refused
    // case writes nothing fail.
    std::remove((dir_ + "out.exe").c_str());
    const Result packed = RunPacker(Pack(c.arguments));
    EXPECT_EQ(packed.status, c.status) << packed.output;
    // A refused case has no saver to inspect, so it ends once the message and the absence of a
    // file are checked.
    if (c.status != 0) {
      EXPECT_NE(packed.output.find(c.output), std::string::npos) << packed.output;
      EXPECT_NE(::access((dir_ + "out.exe").c_str(), F_OK), 0);
      continue;
    }
    const Result listed = RunPacker("inspect " + dir_ + "out.exe");
    EXPECT_NE(listed.output.find(c.output), std::string::npos) << listed.output;
  }
  // A classic show holding 9 all the same (packed elsewhere) is listed as it plays.
  ASSERT_EQ(RunPacker(Pack("-q --motion classic " + dir_ + "a.jpg")).status, 0);
  std::vector<uint8_t> file = ReadFileBytes(dir_ + "out.exe");
  // The packer refuses this pair, so the stored number is changed in the finished file. The
  // payload's offset is read from its field in the player, the blob header is skipped, and the
  // effect lies 14 bytes further on.
  file[GetU32(&file[kPayloadOffsetField]) + kBlobHeaderSize + 14] = kEffectCrossFade;
  WriteFileBytes(dir_ + "out.exe", file);
  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  // The number is shown as stored and the name as played, so a 9 in a classic show reads as cut.
  EXPECT_NE(listed.output.find("effect 9 (cut)"), std::string::npos) << listed.output;
}

TEST_F(PackCliTest, RefusesWhatThePlayerCouldNotShowAndWritesNothing) {
  WriteFileBytes(dir_ + "notes.txt", {'h', 'i'});
  // Cuts 40 bytes before the picture data starts, so nothing can be drawn and the file is refused.
  // A cut inside that data is a different case, which is packed with a warning.
  std::vector<uint8_t> cut(jpeg_.begin(), jpeg_.begin() + long(testing::ScanDataStart(jpeg_) - 40));
  WriteFileBytes(dir_ + "cut.jpg", cut);
  // The fractal pattern compresses badly, so the file is large and its second half holds picture
  // data. Halving it therefore loses part of the picture itself.
  ASSERT_EQ(std::system(("convert -size 300x300 plasma:fractal " + dir_ + "whole.png").c_str()), 0);
  std::vector<uint8_t> png = ReadFileBytes(dir_ + "whole.png");
  png.resize(png.size() / 2);
  WriteFileBytes(dir_ + "cut.png", png);
  WriteFileBytes(dir_ + "empty.png", {});
  // A start marker followed at once by an end marker: the first bytes are those of a JPEG, so the
  // file passes as one and has to be refused for holding no picture.
  WriteFileBytes(dir_ + "no-image.jpg", {0xFF, 0xD8, 0xFF, 0xD9});
  // Status 1 goes with a file that cannot be used and 2 with a command line that is wrong. Some
  // messages end in a line break on purpose: "--frobnicate\n" shows that no suggestion follows,
  // while the near miss --sustian does get one. The damaged PNG stands between two good pictures,
  // so the good ones must not lead to a partly filled saver.
  const struct {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {Pack(dir_ + "notes.txt"), 1, "notes.txt: not a picture this packer reads: its first bytes are not those of"},
      {Pack(dir_ + "empty.png"), 1, "empty.png: the file is empty"},
      {Pack(dir_ + "cut.jpg"), 1, "cut.jpg: the JPEG data ends before its picture begins; the file is cut short"},
      {Pack(dir_ + "no-image.jpg"), 1, "no-image.jpg: the JPEG holds no picture"},
      {Pack(dir_ + "missing.jpg"), 1, "missing.jpg: no such file"},
      {Pack("-t " + dir_ + "notes.txt " + dir_ + "a.jpg"), 1, "notes.txt: not a picture this packer reads"},
      {Pack(dir_ + "a.jpg " + dir_ + "cut.png " + dir_ + "a.jpg"), 1, "cut.png: the PNG data ends early"},
      {Pack("--fit 1920 " + dir_ + "a.jpg"), 2, "--fit: expected WIDTHxHEIGHT such as 1920x1080, each 1 to 65535; not '1920'"},
      {Pack("--fit 0x1080 " + dir_ + "a.jpg"), 2, "--fit: expected WIDTHxHEIGHT"},
      {Pack("--format gif " + dir_ + "a.jpg"), 2, "--format: expected auto, jpeg or bmp; not 'gif'"},
      {Pack("--quality 101 " + dir_ + "a.jpg"), 2, "--quality: expected a whole number from 1 to 100"},
      {"-p " + dir_ + "a.jpg -o " + dir_ + "out.exe " + dir_ + "a.jpg", 1, "not a stamped player"},
      {Pack("--sustain 0 " + dir_ + "a.jpg"), 2, "--sustain: expected seconds, a whole number from 1 to 60"},
      {Pack("--transition 51 " + dir_ + "a.jpg"), 2, "--transition: expected tenths of a second"},
      {Pack("-e sparkle " + dir_ + "a.jpg"), 2, "--effect: expected one of random, cut, wipe-left-right,"},
      {Pack("--frobnicate " + dir_ + "a.jpg"), 2, "unknown or incomplete option --frobnicate\n"},
      {Pack("--sustian 8 " + dir_ + "a.jpg"), 2, "unknown or incomplete option --sustian; did you mean --sustain?"},
      {Pack("--fit"), 2, "unknown or incomplete option --fit"},
      {Pack("--codepage 65001 " + dir_ + "a.jpg"), 2, "--codepage: expected a Windows code page: 874, 932"},
      {Pack("--placement cropped " + dir_ + "a.jpg"), 2, "--placement: expected whole or classic (also as-specified); not 'cropped'"},
      {Pack("--monitors all " + dir_ + "a.jpg"), 2, "--monitors: expected each, same or primary; not 'all'"},
      {Pack("--motion fluid " + dir_ + "a.jpg"), 2, "--motion: expected smooth or classic; not 'fluid'"},
      {Pack("--random-order deck " + dir_ + "a.jpg"), 2, "--random-order: expected shuffle or classic; not 'deck'"},
      {Pack(""), 2, "no slides given"},
      {"-p " + dir_ + "player.exe " + dir_ + "a.jpg", 2, "no output file"},
      {Pack("--sign-password-file " + dir_ + "a.jpg " + dir_ + "a.jpg"), 2, "--sign-password-file without --sign"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result result = RunPacker(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    // Each case here fails, so out.exe must stay absent throughout and needs no removal between
    // cases.
    EXPECT_NE(::access((dir_ + "out.exe").c_str(), F_OK), 0);
  }
}

// The player shows 100 slides: more are refused unless the author says so,
// and said either way, even with --quiet.
TEST_F(PackCliTest, MoreThanAHundredSlidesNeedAllowExtra) {
  // Starts each path with a space, so the list can be joined straight onto an option. The one
  // picture is repeated because the limit counts slides, not different files.
  const auto slides = [&](int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += " " + dir_ + "a.jpg";
    return list;
  };
  // The cases stand on both sides of the limit: 100 passes without a word, 101 is refused, and 101
  // with --allow-extra is packed with a warning. All three use -q, which must not silence either
  // message.
  const struct {
    std::string arguments;
    int status;
    const char* message;  // empty: no line about the count
  } cases[] = {
      {"-q" + slides(100), 0, ""},
      {"-q" + slides(101), 2, "101 slides given; the player shows at most 100 (give --allow-extra"},
      {"-q --allow-extra" + slides(101), 0, "warning: 101 slides packed; the player shows only the first 100"},
  };
  for (const auto& c : cases) {
    // The arguments hold about a hundred paths; the first 20 characters reach past "-q
    // --allow-extra" and are enough to tell the cases apart.
    SCOPED_TRACE(c.arguments.substr(0, 20));
    std::remove((dir_ + "out.exe").c_str());
    const Result result = RunPacker(Pack(c.arguments));
    EXPECT_EQ(result.status, c.status) << result.output;
    if (*c.message) {
      EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    } else {
      EXPECT_EQ(result.output.find("slides"), std::string::npos) << result.output;
    }
    // Ties the file to the status in both directions: it exists after a success and is absent
    // after a refusal.
    EXPECT_EQ(::access((dir_ + "out.exe").c_str(), F_OK) == 0, c.status == 0);
  }
}

// An output that would replace the author's own files is refused before any
// picture is converted, and the file stays as it was.
TEST_F(PackCliTest, NeverReplacesAnAuthorsFile) {
  WriteFileBytes(dir_ + "notes.txt", {'k', 'e', 'e', 'p'});
  WriteFileBytes(dir_ + "b.jpg", jpeg_);
  WriteFileBytes(dir_ + "IMG_0002.JPG", jpeg_);
  // Both links end in .exe, so the rule about extensions cannot catch them. The packer has to see
  // that they lead to the same file as a.jpg, which comparing the paths would miss.
  ASSERT_EQ(::symlink((dir_ + "a.jpg").c_str(), (dir_ + "link.exe").c_str()), 0);
  ASSERT_EQ(::link((dir_ + "a.jpg").c_str(), (dir_ + "hard.exe").c_str()), 0);
  // This show file names itself as the output. It breaks two rules, the one about extensions and
  // the one about inputs, and the message expected below is the one about inputs.
  const std::string show = "name = \"S\"\nplayer = \"player.exe\"\noutput = \"show.toml\"\nslides = [\"a.jpg\"]\n";
  WriteFileBytes(dir_ + "show.toml", std::vector<uint8_t>(show.begin(), show.end()));
  const std::string player = "-p " + dir_ + "player.exe ";
  const struct {
    std::string arguments;
    // The file whose bytes must be the same afterwards, or empty where none is at risk. For the
    // two links it is a.jpg, since that is the picture writing through them could damage.
    std::string kept;
    const char* message;
  } cases[] = {
      // "-o photos/*.jpg": the first picture became the output.
      {player + "-o " + dir_ + "a.jpg " + dir_ + "b.jpg", "a.jpg", "a.jpg has a picture's or a show file's extension"},
      {player + "-o " + dir_ + "a.jpg " + dir_ + "a.jpg", "a.jpg", "a.jpg is also an input"},
      {player + "-o " + dir_ + "other.png " + dir_ + "a.jpg", "", "other.png has a picture's or a show file's extension"},
      // A camera's names are upper-case; --force replaces other files, never these.
      {player + "--force -o " + dir_ + "IMG_0002.JPG " + dir_ + "a.jpg", "IMG_0002.JPG",
       "IMG_0002.JPG has a picture's or a show file's extension"},
      {player + "--force -o " + dir_ + "Scan.Tiff " + dir_ + "a.jpg", "", "Scan.Tiff has a picture's or a show file's extension"},
      {player + "-o " + dir_ + "link.exe " + dir_ + "a.jpg", "a.jpg", "link.exe is also an input"},
      {player + "-o " + dir_ + "hard.exe " + dir_ + "a.jpg", "a.jpg", "hard.exe is also an input"},
      {player + "-o " + dir_ + "player.exe " + dir_ + "a.jpg", "player.exe", "player.exe is also an input"},
      {player + "-o " + dir_ + "notes.txt " + dir_ + "a.jpg", "notes.txt",
       "notes.txt exists and is not a screen saver made by diascope-pack; give --force"},
      {dir_ + "show.toml", "show.toml", "show.toml is also an input"},
      {player + "-o " + dir_ + " " + dir_ + "a.jpg", "", "is a folder; name the file to write in it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Read again for each case, so a file changed by one case is not blamed on the next.
    const std::vector<uint8_t> before = c.kept.empty() ? std::vector<uint8_t>{} : ReadFileBytes(dir_ + c.kept);
    const Result result = RunPacker(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    // "stored as it is" is what the packer prints for a picture it has taken in. Its absence shows
    // that the refusal came before the pictures were handled.
    EXPECT_EQ(result.output.find("stored as it is"), std::string::npos) << result.output;
    if (!c.kept.empty()) {
      EXPECT_EQ(ReadFileBytes(dir_ + c.kept), before);
    }
  }

  // A saver this packer wrote is replaced; another file only with --force.
  ASSERT_EQ(RunPacker(Pack("-q " + dir_ + "a.jpg")).status, 0);
  // The same output is written a second time without --force; the first run left a saver there,
  // which may be replaced.
  const Result again = RunPacker(Pack("-q -n Again " + dir_ + "a.jpg"));
  EXPECT_EQ(again.status, 0) << again.output;
  const Result forced = RunPacker(player + "-q --force -o " + dir_ + "notes.txt " + dir_ + "a.jpg");
  EXPECT_EQ(forced.status, 0) << forced.output;
  // notes.txt held plain text, so loading a slide from it proves that --force replaced its
  // contents. The extension .txt is no hindrance, as it belongs to neither a picture nor a show
  // file.
  LoadPayloadFrom(dir_ + "notes.txt", true);
  EXPECT_EQ(gSlideList.Count(), 1);
}

// A signing that fails leaves the saver built before under that name, and
// nothing beside it.
TEST_F(PackCliTest, FailedSigningKeepsTheSaverThatWasThere) {
  ASSERT_EQ(RunPacker(Pack("-q " + dir_ + "a.jpg")).status, 0);
  const std::vector<uint8_t> before = ReadFileBytes(dir_ + "out.exe");
  // Plain text in place of a certificate makes the signing step fail after the options themselves
  // have been accepted, hence status 1 rather than 2.
  WriteFileBytes(dir_ + "cert.pfx", {'n', 'o', 't', ' ', 'a', ' ', 'c', 'e', 'r', 't'});
  WriteFileBytes(dir_ + "password", {'w', 'r', 'o', 'n', 'g'});
  // The new name makes this saver differ from the first. Were the name the same, the comparison
  // below could pass even if the old file had been replaced.
  const Result signed_ = RunPacker("-q --sign " + dir_ + "cert.pfx --sign-password-file " + dir_ + "password " +
                                   Pack("-n Again " + dir_ + "a.jpg"));
  EXPECT_EQ(signed_.status, 1) << signed_.output;
  EXPECT_NE(signed_.output.find("signing with " + dir_ + "cert.pfx failed"), std::string::npos) << signed_.output;
  EXPECT_EQ(ReadFileBytes(dir_ + "out.exe"), before);
  // The exact listing catches any file left behind by the failed run, whatever it is called.
  EXPECT_EQ(test::RunCommand("ls " + dir_).output, "a.jpg\ncert.pfx\nout.exe\npassword\nplayer.exe\n");
}

// Every input is looked at before the first conversion: all that are missing
// are named at once, and none is converted.
TEST_F(PackCliTest, MissingInputsAreAllNamedBeforeAnyConversion) {
  // A folder exists and so would pass a mere test for existence; it has to be reported as the
  // wrong kind of input.
  ASSERT_EQ(std::system(("mkdir " + dir_ + "folder").c_str()), 0);
  const Result result = RunPacker(Pack("-t " + dir_ + "title.png " + dir_ + "a.jpg " + dir_ + "gone.jpg " + dir_ +
                                       "folder " + dir_ + "a.jpg"));
  EXPECT_EQ(result.status, 1);
  // The title and the slides share one list, in the order of the command line, and the folder gets
  // its own reason.
  EXPECT_NE(result.output.find("3 inputs cannot be read; nothing was converted:\n  " + dir_ +
                               "title.png: no such file\n  " + dir_ + "gone.jpg: no such file\n  " + dir_ +
                               "folder: a folder, not a file"),
            std::string::npos)
      << result.output;
  // The good picture is given twice, and neither a conversion line nor an error may mention it.
  EXPECT_EQ(result.output.find("a.jpg"), std::string::npos) << result.output;
  EXPECT_NE(::access((dir_ + "out.exe").c_str(), F_OK), 0);
}

// A file of no picture kind is found by its first bytes before any picture
// is converted, and every one is named.
TEST_F(PackCliTest, NonPicturesAreAllNamedBeforeAnyConversion) {
  // A picture that --fit 100x100 would have to shrink, so a conversion begun too early would leave
  // a line naming it.
  ASSERT_EQ(std::system(("convert -size 300x200 plasma:fractal " + dir_ + "photo.png").c_str()), 0);
  WriteFileBytes(dir_ + "notapic.jpg", {'h', 'i'});
  WriteFileBytes(dir_ + "notapic2.png", {'<', 'h', 't', 'm', 'l', '>'});
  WriteFileBytes(dir_ + "empty.gif", {});
  // notapic.jpg appears twice among the slides but once in the report: four bad arguments give "3
  // pictures cannot be packed".
  const Result result = RunPacker(Pack("--fit 100x100 " + dir_ + "photo.png " + dir_ + "a.jpg " + dir_ + "notapic.jpg " +
                                       dir_ + "notapic2.png " + dir_ + "notapic.jpg " + dir_ + "empty.gif"));
  EXPECT_EQ(result.status, 1);
  const std::string why = ": not a picture this packer reads: its first bytes are not those of a JPEG, BMP, PNG, "
                          "GIF, WebP, TIFF, HEIC, AVIF or SVG file";
  EXPECT_NE(result.output.find("3 pictures cannot be packed; nothing was written:\n  " + dir_ + "notapic.jpg" + why +
                               "\n  " + dir_ + "notapic2.png" + why + "\n  " + dir_ + "empty.gif: the file is empty\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("photo.png:"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("a.jpg:"), std::string::npos) << result.output;
  EXPECT_NE(::access((dir_ + "out.exe").c_str(), F_OK), 0);

  // An SVG is a picture.
  const std::string svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                          "height=\"30\"><rect width=\"40\" height=\"30\" fill=\"red\"/></svg>\n";
  // The file opens with an XML declaration, so the kind cannot be told from a leading "<svg". The
  // opening "<" is not enough either, as the HTML file above is refused.
  WriteFileBytes(dir_ + "drawing.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  const Result drawn = RunPacker(Pack(dir_ + "drawing.svg"));
  EXPECT_EQ(drawn.status, 0) << drawn.output;
  EXPECT_NE(drawn.output.find("drawing.svg: SVG 40 x 30 to BMP 40 x 30"), std::string::npos) << drawn.output;
}

// Missing folders on the way to the output or the preview are made; one that
// cannot be is named, not a temporary file.
TEST_F(PackCliTest, MakesTheOutputsFolders) {
  // Two folders in a row are missing, so making just the last one would not do.
  const std::string nested = dir_ + "new/deeper/show.exe";
  const Result packed = RunPacker("-q -p " + dir_ + "player.exe -o " + nested + " " + dir_ + "a.jpg");
  ASSERT_EQ(packed.status, 0) << packed.output;
  EXPECT_EQ(::access(nested.c_str(), R_OK), 0);
  // Two jobs for a single slide: the spare job must not upset the count, which stays [1/1].
  const Result preview = RunPacker("preview " + nested + " --screen 64x48 --width 64 --jobs 2 -o " + dir_ + "views/one");
  EXPECT_EQ(preview.status, 0) << preview.output;
  EXPECT_NE(preview.output.find("[1/1] slide 1 drawn\n"), std::string::npos) << preview.output;
  EXPECT_EQ(::access((dir_ + "views/one/contact-sheet.png").c_str(), R_OK), 0) << preview.output;

  // An ordinary file stands where a folder is needed, so making the folder has to fail. This is a
  // failure of the work and not of the options, hence status 1.
  WriteFileBytes(dir_ + "file", {'x'});
  const Result under_file = RunPacker("-q -p " + dir_ + "player.exe -o " + dir_ + "file/show.exe " + dir_ + "a.jpg");
  EXPECT_EQ(under_file.status, 1);
  EXPECT_NE(under_file.output.find("cannot make the folder " + dir_ + "file: "), std::string::npos) << under_file.output;
  EXPECT_EQ(under_file.output.find(".part"), std::string::npos) << under_file.output;
}

// The name and address are stored in the player's code page; what it cannot
// hold is named, and the installer's own rules judge the name as stored.
TEST_F(PackCliTest, NameAndAddressInTheChosenCodePage) {
  // The length limit is judged on stored bytes, not on the UTF-8 typed: the 24 accented letters
  // take 48 bytes in UTF-8 but 24 in code page 1252, and pass the limit of 25. Text the code page
  // cannot hold is refused with 2, while a name the installer would refuse is still packed, with
  // its words quoted in the output.
  const struct {
    std::string options;
    int status;
    // Left empty where nothing is stored or where the case is about the message alone; the loop
    // then skips the comparison.
    std::string stored_name;  // as the player reads it
    const char* message;
  } cases[] = {
      {"-n 'Nämé' -u 'http://example.com/café'", 0, "N\xE4m\xE9", ""},
      {"--codepage 1251 -n 'Привет'", 0, "\xCF\xF0\xE8\xE2\xE5\xF2", ""},
      {"-n 'Ωmega →'", 2, "", "the name: code page 1252 has no \"Ω\" (U+03A9) and \"→\" (U+2192)"},
      {"-u 'http://例.jp/'", 2, "", "the web address: code page 1252 has no \"例\" (U+4F8B)"},
      {"-n 'Show 😀'", 2, "", "the name: code page 1252 has no \"😀\" (U+1F600)"},
      {"-n \"$(printf 'Sh\\351')\"", 2, "", "the name: the text is not UTF-8"},
      // 13 characters, 26 bytes: the installer counts bytes.
      {"--codepage 932 -n 'あいうえおかきくけこさしす'", 0, "", "(\"Name cannot exceed 25 characters.\")"},
      // Each letter's second byte is '\\', which the installer reads as part of the letter.
      {"--codepage 932 -n 'ソ表 Show'", 0, "\x83\x5C\x95\x5C Show", ""},
      {"-n 'ÄÖÜäöüßÀÉÈÊËÎÏÔÙÛÇàéèêëî'", 0, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xC0\xC9\xC8\xCA\xCB\xCE\xCF\xD4\xD9\xDB\xC7\xE0\xE9\xE8\xEA\xEB\xEE", ""},
      {"-n 'My.Show'", 0, "My.Show", "the installer refuses the name \"My.Show\" as it stands (\"Name cannot contain a \".\".\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // Removes the saver of the case before, so the name read back below comes from this run.
    std::remove((dir_ + "out.exe").c_str());
    const Result result = RunPacker(Pack(c.options + " " + dir_ + "a.jpg"));
    EXPECT_EQ(result.status, c.status) << result.output;
    // An empty message makes a stronger demand than no check: the output must not contain a
    // warning at all.
    if (*c.message) {
      EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    } else {
      EXPECT_EQ(result.output.find("warning"), std::string::npos) << result.output;
    }
    if (c.status != 0 || c.stored_name.empty()) continue;
    LoadPayloadFrom(dir_ + "out.exe", true);
    EXPECT_EQ(gSaverName, c.stored_name);
  }
  ASSERT_EQ(RunPacker(Pack("-n 'Nämé' -u 'http://example.com/café' " + dir_ + "a.jpg")).status, 0);
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gWebAddress, "http://example.com/caf\xE9");
  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_NE(listed.output.find("\"Nämé\""), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("\"http://example.com/café\""), std::string::npos) << listed.output;
  // The payload's bytes are read by the code page inspect is given. E4 and E9 are ä and é in 1252,
  // but д and й in 1251, which in UTF-8 are D0 B4 and D0 B9.
  EXPECT_NE(RunPacker("inspect " + dir_ + "out.exe --codepage 1251").output.find("\"N\xD0\xB4m\xD0\xB9\""),
            std::string::npos);
}

// The installer shows the title at its own size: a larger one is shrunk to
// its 600 x 300 area, with a warning; a smaller one goes in as it is.
TEST_F(PackCliTest, TitleIsFittedToTheInstallersArea) {
  // The height decides the scale: 300 / 1600 = 0.1875, and 2560 x 0.1875 = 480, giving 480 x 300.
  // Scaling by the width would leave a height of 375, too tall for the area.
  ASSERT_EQ(std::system(("convert -size 2560x1600 gradient:navy-orange " + dir_ + "large.png").c_str()), 0);
  const Result large = RunPacker(Pack("-t " + dir_ + "large.png " + dir_ + "a.jpg"));
  ASSERT_EQ(large.status, 0) << large.output;
  EXPECT_NE(large.output.find("warning: " + dir_ + "large.png: larger than the installer's title area of 600 x 300; "
                              "shrunk to 480 x 300"),
            std::string::npos)
      << large.output;
  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_NE(listed.output.find("  480 x 300 pixels"), std::string::npos) << listed.output;

  const Result small = RunPacker(Pack("-t " + dir_ + "a.jpg " + dir_ + "a.jpg"));
  ASSERT_EQ(small.status, 0) << small.output;
  // The title is the same file as the slide, yet the count stays at one, so a title is not counted
  // as a slide.
  EXPECT_NE(small.output.find("out.exe: 1 slide, "), std::string::npos) << small.output;
  EXPECT_EQ(small.output.find("warning"), std::string::npos) << small.output;
  LoadPayloadFrom(dir_ + "out.exe", false);
  ASSERT_TRUE(gTitlePicture);
  // The width of a.jpg itself: a title smaller than the area is not enlarged.
  EXPECT_EQ(gTitlePicture->Width(), 64);
}

// preview and inspect name the same damage in the same words, and a file that
// is no saver as such; a sound file previews with status 0 (the sanitizer
// build included, without the test run's suppressions).
TEST_F(PackCliTest, PreviewAndInspectNameDamageAlike) {
  // Two slides, so that the damage made below falls in the second while the first stays whole.
  ASSERT_EQ(RunPacker(Pack("-q " + dir_ + "a.jpg " + dir_ + "a.jpg")).status, 0);
  std::vector<uint8_t> packed = ReadFileBytes(dir_ + "out.exe");
  const Result whole = RunPacker("preview " + dir_ + "out.exe --screen 64x48 --width 64 -o " + dir_ + "view");
  EXPECT_EQ(whole.status, 0) << whole.output;
  // The second picture lies at the end of the file, so taking away half a picture's length cuts
  // into its record, and the message can be held to slide 2.
  packed.resize(packed.size() - jpeg_.size() / 2);
  WriteFileBytes(dir_ + "cut.exe", packed);
  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {"cut.exe", "cut.exe: damaged payload: slide 2: record cut off"},
      {"a.jpg", "a.jpg: not a screen saver made by diascope-pack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* command : {"inspect ", "preview "}) {
      // The same expected text serves both commands. Preview is told apart by its first letter,
      // because it alone is given an output folder.
      const Result result = RunPacker(command + dir_ + c.file + (*command == 'p' ? " -o " + dir_ + "view" : ""));
      EXPECT_EQ(result.status, 1) << command;
      EXPECT_NE(result.output.find("diascope-pack: " + dir_ + c.message), std::string::npos) << result.output;
    }
  }
}

// Without -p the packer takes the player of the build tree it lies in, else
// the one its package installs beside it, from whatever folder it runs.
TEST_F(PackCliTest, FindsThePlayerOfItsBuildTreeOrOfItsPackage) {
  // The paths are relative to a tree made anew for each case, and end with a slash.
  struct Case {
    const char* packer;
    const char* player;  // empty: there is none
    const char* decoy;   // a folder whose diascope.exe is no player, or empty
  };
  // The second case has a player in ../win64 and a JPEG under the player's name in
  // ../lib/diascope. Packing succeeds only if ../win64 is tried first, since a JPEG is refused as
  // no stamped player. The third has no player at all, so the packer must fail.
  const Case cases[] = {
      {"usr/bin/", "usr/lib/diascope/", ""},
      {"build/release/", "build/win64/", "build/lib/diascope/"},
      {"usr/bin/", "", ""},
  };
  for (const Case& c : cases) {
    const std::string root = dir_ + "tree/";
    // Clears the tree first, or the third case would find the player left by an earlier one. The
    // packer is copied in because the search starts from where the program lies.
    ASSERT_EQ(std::system(("rm -rf " + root + " && mkdir -p " + root + c.packer + " && cp " + DIASCOPE_PACKER +
                           " " + root + c.packer).c_str()), 0);
    if (*c.player) {
      ASSERT_EQ(std::system(("mkdir -p " + root + c.player).c_str()), 0);
      WriteFileBytes(root + c.player + "diascope.exe", test::StandInPlayer());
    }
    if (*c.decoy) {
      ASSERT_EQ(std::system(("mkdir -p " + root + c.decoy).c_str()), 0);
      WriteFileBytes(root + c.decoy + "diascope.exe", jpeg_);
    }
    // Running from the root folder shows that the search does not depend on the current folder.
    // LSAN_OPTIONS is removed so that a sanitizer build does not run under the settings of the
    // test run.
    const Result packed = test::RunCommand("cd / && env -u LSAN_OPTIONS " + root + c.packer +
                                           "diascope-pack -q -o " + dir_ + "found.exe " + dir_ + "a.jpg");
    if (*c.player) {
      EXPECT_EQ(packed.status, 0) << c.packer << ": " << packed.output;
    } else {
      EXPECT_EQ(packed.status, 1);
      // With no player anywhere, the error must name the place where one was expected.
      EXPECT_NE(packed.output.find("lib/diascope/diascope.exe"), std::string::npos) << packed.output;
    }
  }
}

// The help text is put together from pieces: each lands in its place.
TEST_F(PackCliTest, VersionAndHelp) {
  const Result version = RunPacker("--version");
  EXPECT_EQ(version.status, 0);
  // Compares the whole output, so an extra line would fail the test as well as a wrong version.
  EXPECT_EQ(version.output, "diascope-pack 1.0.0 (native build)\n");
  const Result help = RunPacker("--help");
  EXPECT_EQ(help.status, 0);
  // Several of these texts run over a line break, so they check the wrapping and the indentation
  // along with the words.
  for (const char* piece : {"Slides and the title may be JPEG", "HEIC, AVIF or SVG. ", "600 x 300 pixels; larger ones are shrunk (warning)\n",
                            "Western European); TEXT is read as UTF-8\n",
                            "slide-top-bottom, zoom, cross-fade, pan-and-zoom,\n",
                            "diascope.exe\n                            in ../win64 beside this program, else in\n"
                            "                            ../lib/diascope, where the package installs it)\n"}) {
    EXPECT_NE(help.output.find(piece), std::string::npos) << piece;
  }
}

// Calls the parsers directly, with no packer run. A value that is not accepted gives std::nullopt,
// and it is left to the caller to word the message.
TEST(PackOptions, ParsesNamesAndNumbers) {
  EXPECT_EQ(ParseEffect("Zoom"), 8);
  EXPECT_EQ(ParseEffect("0"), 0);
  EXPECT_EQ(ParseEffect("Cross-Fade"), 9);
  EXPECT_EQ(ParseEffect("10"), 10);
  EXPECT_EQ(ParseEffect("11"), std::nullopt);
  EXPECT_EQ(ParseScaling("stretch-to-fit"), 3);
  EXPECT_EQ(ParseScaling("4"), std::nullopt);
  EXPECT_EQ(ParseOrder("random"), 1);
  EXPECT_EQ(ParseOrder("shuffled"), std::nullopt);
  // Function keys count up from F1 at 0x70, so F24 is 0x70 + 23 = 0x87 and F25 has no code.
  EXPECT_EQ(ParseKey("F1"), 0x70);
  EXPECT_EQ(ParseKey("f24"), 0x87);
  EXPECT_EQ(ParseKey("F25"), std::nullopt);
  EXPECT_EQ(ParseKey("w"), 'W');
  // A single digit means the key with that digit, so "7" gives '7', which is 55. A longer number
  // such as "123" is taken as the key code itself, up to 255.
  EXPECT_EQ(ParseKey("7"), '7');
  EXPECT_EQ(ParseKey("123"), 123);
  EXPECT_EQ(ParseKey("256"), std::nullopt);
  EXPECT_EQ(ParseKey("space"), 0x20);
  // Each name inspect shows reads back as its key; a key without one shows its number alone.
  for (const int16_t code : {0, 0x09, 0x20, int('7'), int('W'), 0x70, 0x87}) {
    EXPECT_EQ(ParseKey(KeyName(code)), code) << KeyName(code);
  }
  // 0x88 lies one past F24 and has no name, which inspect has to allow for.
  EXPECT_EQ(KeyName(0x88), "");
  EXPECT_EQ(KeyName(5), "");
  // The whole text has to be the number, so "12x" is refused and not read as 12. A value too large
  // for an int is refused as well and must not wrap into the range.
  EXPECT_EQ(ParseIntInRange("12x", 0, 50), std::nullopt);
  EXPECT_EQ(ParseIntInRange("-1", 0, 50), std::nullopt);
  EXPECT_EQ(ParseIntInRange("99999999999", 0, 50), std::nullopt);
  EXPECT_EQ(ParseFit("1920x1080"), (std::pair{1920, 1080}));
  EXPECT_EQ(ParseFit("3840X2160"), (std::pair{3840, 2160}));
  // Both sides must be bare digits from 1 to 65535. The signs are listed because common number
  // parsers accept "+10", and "1x1x1" because a parser that stopped after two numbers would let it
  // through.
  for (const char* bad : {"1920", "x1080", "1920x", "0x10", "10x-1", "+10x10", "10x+10", "65536x1", "1x1x1"}) {
    EXPECT_EQ(ParseFit(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ParseSlideFormat("JPG"), SlideFormat::Jpeg);
  EXPECT_EQ(ParseSlideFormat("bmp"), SlideFormat::Bmp);
  // PNG is read as an input but is not a format slides are stored in.
  EXPECT_EQ(ParseSlideFormat("png"), std::nullopt);
}

// A drawing with few colours goes in as a BMP, a photo as a JPEG fitted to
// the screen size asked, each with a line saying what was done.
TEST_F(PackCliTest, ConvertsAndFitsPicturesAsAuthorsHaveThem) {
  // Flat areas of two colours stand for a drawing and the fractal for a photo. The choice between
  // BMP and JPEG is left to the packer, as no --format is given.
  ASSERT_EQ(std::system(("convert -size 400x200 xc:navy -fill yellow -draw 'rectangle 100,100 300,300' " + dir_ +
                         "drawing.png && convert -size 640x480 plasma:fractal " + dir_ + "photo.tif")
                            .c_str()),
            0);
  const Result packed = RunPacker(Pack("--fit 400x400 " + dir_ + "drawing.png " + dir_ + "photo.tif"));
  ASSERT_EQ(packed.status, 0) << packed.output;
  // Already within 400 x 400, so the drawing changes its format but not its size.
  EXPECT_NE(packed.output.find("drawing.png: PNG 400 x 200 to BMP 400 x 200"), std::string::npos) << packed.output;
  // The width decides: 400 / 640 = 0.625, and 480 x 0.625 = 300, so the photo keeps its
  // proportions within the square asked for.
  EXPECT_NE(packed.output.find("photo.tif: TIFF 640 x 480 to JPEG 400 x 300"), std::string::npos) << packed.output;
  const Result listed = RunPacker("inspect " + dir_ + "out.exe");
  EXPECT_NE(listed.output.find("slide 1        type 3 bitmap"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("slide 2        type 4 jpeg"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("  400 x 300 pixels\n"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace diascope

namespace diascope {
namespace {

// A JPEG cut inside its picture data shows partly grey: packed with a warning that
// names the file and what is missing, refused with --strict.
TEST_F(PackCliTest, CutJpegIsPackedWithAWarningOrRefusedWhenStrict) {
  const size_t scan = testing::ScanDataStart(jpeg_);
  // The cut falls midway between the start of the picture data and the end of the file, so the
  // headers and the first rows survive.
  WriteFileBytes(dir_ + "half.jpg", std::vector<uint8_t>(jpeg_.begin(), jpeg_.begin() + long((scan + jpeg_.size()) / 2)));
  // A JPEG ends with a two-byte marker. Dropping just that leaves the picture data whole, which is
  // why the warning differs from the one for half.jpg and speaks of no grey rows.
  WriteFileBytes(dir_ + "no-end.jpg", std::vector<uint8_t>(jpeg_.begin(), jpeg_.end() - 2));

  const Result packed = RunPacker(Pack(dir_ + "half.jpg " + dir_ + "no-end.jpg " + dir_ + "a.jpg"));
  ASSERT_EQ(packed.status, 0) << packed.output;
  EXPECT_NE(packed.output.find("warning: " + dir_ + "half.jpg: the data ends early; rows from about 16 of 48 show grey"),
            std::string::npos) << packed.output;
  EXPECT_NE(packed.output.find("warning: " + dir_ + "no-end.jpg: the file ends without its end marker"),
            std::string::npos) << packed.output;
  EXPECT_NE(packed.output.find("a.jpg: stored as it is"), std::string::npos) << packed.output;
  // The sound picture is packed beside the two damaged ones to show that the warnings are held to
  // the files that need them.
  EXPECT_EQ(packed.output.find("warning: " + dir_ + "a.jpg"), std::string::npos) << packed.output;
  LoadPayloadFrom(dir_ + "out.exe", true);
  EXPECT_EQ(gSlideList.Count(), 3);
  FreePictures();
  // The strict runs below check that nothing is written, so the saver of the run above has to go
  // first.
  ASSERT_EQ(std::remove((dir_ + "out.exe").c_str()), 0);

  for (const char* name : {"half.jpg", "no-end.jpg"}) {
    // The sound picture comes first, so the refusal arrives after one slide has already been found
    // good, and still no saver may appear.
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
  // A decoded pixel takes four bytes: 6000 x 6000 x 4 = 144,000,000, which is 137.3 MiB and is
  // given as 138. The load time is measured on the machine at hand, so the expected text stops
  // before that number and the next check resumes after it.
  EXPECT_NE(result.output.find("warning: " + dir_ + "large.jpg: 6000 x 6000 pixels take 138 MiB of memory while shown, "
                               "and "),
            std::string::npos) << result.output;
  EXPECT_NE(result.output.find(" ms to load here each time it comes; larger than a 3840 x 2160 screen"),
            std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("warning: " + dir_ + "a.jpg"), std::string::npos) << result.output;
  // The warning says what the chosen placement shows.
  EXPECT_NE(result.output.find("screen, it is shrunk to each screen as it comes;"), std::string::npos)
      << result.output;
  // The same picture under the other placement: it is not shrunk, so the warning must speak of the
  // part that is seen.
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
    // Compares the outcome of the search with warned, so one check covers both widths: the text
    // must be absent at 3840 and present at 3841. The height stays at 2160, so the width alone
    // makes the difference.
    EXPECT_EQ(packed.output.find("screen.jpg: " + std::to_string(width) + " x 2160") != std::string::npos, warned)
        << packed.output;
  }
}

}  // namespace
}  // namespace diascope
