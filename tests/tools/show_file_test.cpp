/*
 * Feeds show files through reading, packing and saving, and compares the results with expected
 * values, messages and bytes. The fixture gives the tests a scratch folder, and paths expected
 * from a show file are built on that folder, since a show file's relative paths count from where
 * it lies. Reading and saving are called directly, while packing runs the packer as a separate
 * program and is judged by its exit code and the file it leaves. The last test works on path texts
 * alone and touches no disk.
 */
#include "tools/lib/show_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "payload/blob_format.h"
#include "payload/blob_res.h"
#include "settings/show_options.h"
#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/show_paths.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

// The process number in the folder's name keeps test processes that run at the same time out of
// each other's files.
class ShowFileTest : public ::testing::Test {
 protected:
  // dir_ is set before the first check, so TearDown has the right folder to remove even when
  // making it fails. The photos folder is made here because tests write pictures straight into it.
  void SetUp() override {
    dir_ = ::testing::TempDir() + "show-file-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_ + "photos").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // Returns the full path, so a call can stand directly as the argument of LoadShowFile or
  // RunPacker. Writing the same name again replaces the file, which the loops over faulty texts
  // rely on.
  std::string Write(const std::string& name, const std::string& text) {
    WriteFileBytes(dir_ + name, std::vector<uint8_t>(text.begin(), text.end()));
    return dir_ + name;
  }

  // Ends in a slash: file names are appended to it as they are.
  std::string dir_;
};

TEST_F(ShowFileTest, ReadsEveryKeyWithPathsBesideTheFile) {
  const ShowFile show = LoadShowFile(Write("show.toml", R"(
name = "Harbour"
title = "title.png"
url = "http://example.com/"
web_jump_key = "F12"
effect = "wipe-left-right"
scaling = 1
order = "random"
placement = "as-specified"
monitors = "same"
motion = "classic"
random_order = "classic"
pairs = true
transition = 15
sustain = 8
fit = "1920x1080"
quality = 85
output = "out/Harbour.exe"
codepage = 1251
allow_extra = true
slides = ["photos/a.jpg", { path = "/abs/map.png", format = "bmp", fit = "800x600" }]
)"));
  EXPECT_EQ(show.name, "Harbour");
  EXPECT_EQ(show.title, dir_ + "title.png");
  EXPECT_EQ(show.url, "http://example.com/");
  // The key's name becomes its Windows virtual-key code; F12 is 0x7B.
  EXPECT_EQ(show.web_jump_key, 0x7B);
  // Effect names count from 0 in the order the error message below lists them: random 0, cut 1,
  // wipe-left-right 2.
  EXPECT_EQ(show.effect, 2);
  EXPECT_EQ(show.scaling, 1);
  EXPECT_EQ(show.order, 1);
  // The file may say "as-specified" or "classic" for this placement; the packing test below uses
  // the other word.
  EXPECT_EQ(show.placement, Placement::kClassic);
  EXPECT_EQ(show.monitors, MonitorMode::kSame);
  EXPECT_EQ(show.motion, Motion::kClassic);
  EXPECT_EQ(show.random_order, RandomOrder::kClassic);
  EXPECT_EQ(show.pairs, true);
  EXPECT_EQ(show.transition, 15);
  EXPECT_EQ(show.sustain, 8);
  EXPECT_EQ(show.output, dir_ + "out/Harbour.exe");
  EXPECT_EQ(show.code_page, 1251);
  EXPECT_EQ(show.allow_extra, true);
  // A key that is not in the file leaves its field unset, so a caller can tell it from one that
  // was given.
  EXPECT_FALSE(show.player);
  ASSERT_EQ(show.slides.size(), 2u);
  EXPECT_EQ(show.slides[0].path, dir_ + "photos/a.jpg");
  // An absolute path is kept as written; only relative ones are joined to the file's folder.
  EXPECT_EQ(show.slides[1].path, "/abs/map.png");
  // The file's conversion, then each slide's own over it.
  const ConvertOptions file_wide = show.convert.Over(ConvertOptions{});
  // Over lays the values that are set on top of the options passed in, so empty options underneath
  // leave just the file's own.
  EXPECT_EQ(file_wide.fit_width, 1920);
  EXPECT_EQ(file_wide.jpeg_quality, 85);
  const ConvertOptions map = show.slides[1].convert.Over(file_wide);
  // The slide's 800x600 replaces the file's 1920x1080.
  EXPECT_EQ(map.fit_width, 800);
  EXPECT_EQ(map.fit_height, 600);
  EXPECT_EQ(map.format, SlideFormat::Bmp);
  // The slide gives no quality of its own, so the file's 85 shows through.
  EXPECT_EQ(map.jpeg_quality, 85);
  // [[slides]] tables read the same.
  const ShowFile tables = LoadShowFile(Write("tables.toml", "[[slides]]\npath = \"a.jpg\"\n[[slides]]\npath = \"b.png\"\nquality = 70\n"));
  ASSERT_EQ(tables.slides.size(), 2u);
  EXPECT_EQ(tables.slides[1].path, dir_ + "b.png");
  EXPECT_EQ(tables.slides[1].convert.quality, 70);
}

// Lines and columns count from 1 and point at the offending key or table: a key indented by two
// spaces is at column 3, and the brace after the ten characters of "slides = [" is at column 11. A
// clash between effect and motion is reported at the effect whichever of the two comes first, so
// it can only be judged once both are known.
TEST_F(ShowFileTest, NamesTheLineOfWhatIsWrong) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"slides = [\"a.jpg\"]\nsustian = 8\n", "show.toml:2:1: unknown key 'sustian'; did you mean 'sustain'?"},
      {"slides = [\"a.jpg\"]\nsustain = 61\n", "show.toml:2:1: sustain: expected seconds, a whole number from 1 to 60"},
      {"slides = [\"a.jpg\"]\nsustain = \"8\"\n", "show.toml:2:1: sustain: expected seconds"},
      {"slides = [\"a.jpg\"]\n  effect = \"sparkle\"\n",
       "show.toml:2:3: effect: expected one of random, cut, wipe-left-right, wipe-top-bottom, zigzag-tiles, "
       "random-tiles, slide-left-right, slide-top-bottom, zoom, cross-fade, pan-and-zoom, or 0 to 10"},
      {"motion = \"classic\"\n  effect = \"cross-fade\"\nslides = [\"a.jpg\"]\n",
       "show.toml:2:3: effect: the cross-fade effect needs smooth motion (motion = \"smooth\")"},
      {"effect = 10\nmotion = \"classic\"\nslides = [\"a.jpg\"]\n",
       "show.toml:1:1: effect: the pan-and-zoom effect needs smooth motion (motion = \"smooth\")"},
      {"slides = [\"a.jpg\"]\nfit = \"1920\"\n", "show.toml:2:1: fit: expected WIDTHxHEIGHT such as 1920x1080"},
      {"slides = [\"a.jpg\"]\ncodepage = 65001\n", "show.toml:2:1: codepage: expected a Windows code page"},
      {"slides = [\"a.jpg\"]\nallow_extra = 1\n", "show.toml:2:1: allow_extra: expected true or false"},
      {"slides = [\"a.jpg\"]\nname = 5\n", "show.toml:2:1: name: expected a text in quotes"},
      {"slides = [\"a.jpg\"]\nmonitors = \"mirror\"\n", "show.toml:2:1: monitors: expected each, same or primary"},
      {"slides = [\"a.jpg\"]\nmotion = \"fast\"\n", "show.toml:2:1: motion: expected smooth or classic"},
      {"slides = [{ format = \"bmp\" }]\n", "show.toml:1:11: slides: a slide without a path"},
      {"slides = [{ path = \"a.jpg\", qualty = 3 }]\n", "show.toml:1:29: unknown key 'qualty' in a slide; did you mean 'quality'?"},
      {"slides = [5]\n", "slides: expected a path in quotes or a table with a path"},
      {"slides = \"a.jpg\"\n", "show.toml:1:1: slides: expected a list such as"},
      {"name = \"no slides\"\n", "slides: none listed"},
      {"name = \"unclosed\n", "show.toml:1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write("show.toml", c.text);
    try {
      LoadShowFile(path);
      // Reached only when the faulty file loads without an exception.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // Looks for a part of the message, because the real one starts with the scratch folder's
      // path and may go on after the expected text.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // A key like none of the known ones gets no guess.
  try {
    LoadShowFile(Write("show.toml", "slides = [\"a.jpg\"]\ncolour = 8\n"));
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& e) {
    // Compares the whole message, since a search for a part would also pass with a suggestion at
    // its end.
    EXPECT_EQ(std::string(e.what()), dir_ + "show.toml:2:1: unknown key 'colour'");
  }
}

// Gives the packer's exit code, or -1 when it did not exit by itself, for instance on a signal;
// exit codes are never negative, so the two cannot be confused. The arguments go through the shell
// and are split at spaces. Error output is dropped, as some calls are meant to fail.
int RunPacker(const std::string& arguments) {
  const int status = std::system((std::string(DIASCOPE_PACKER) + " -q " + arguments + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same show file gives the same bytes; the command line wins over it.
TEST_F(ShowFileTest, PacksTheSameBytesTwiceAndTakesTheCommandLineFirst) {
  WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
  testing::JpegOptions options;
  WriteFileBytes(dir_ + "photos/a.jpg", testing::EncodeTestJpeg(options));
  // Needs the convert command on the machine. The show below asks for this PNG as a JPEG, so the
  // conversion has to give the same bytes each time as well.
  ASSERT_EQ(std::system(("convert -size 100x50 xc:navy " + dir_ + "photos/b.png").c_str()), 0);
  const std::string show = Write("show.toml", R"(
name = "Twice"
player = "player.exe"
output = "twice.exe"
effect = "zoom"
slides = ["photos/a.jpg", { path = "photos/b.png", format = "jpeg" }]
)");
  ASSERT_EQ(RunPacker(show), 0);
  // Read before the second run, which writes to the same output path.
  const std::vector<uint8_t> first = ReadFileBytes(dir_ + "twice.exe");
  ASSERT_EQ(RunPacker(show), 0);
  EXPECT_EQ(ReadFileBytes(dir_ + "twice.exe"), first);
  // The options replace the file's effect and output; the player and slides still come from the
  // file.
  ASSERT_EQ(RunPacker("-e cut -o " + dir_ + "cut.exe " + show), 0);
  const std::vector<uint8_t> cut = ReadFileBytes(dir_ + "cut.exe");
  // Equal sizes are required before the loop below, which uses one index for both files.
  ASSERT_EQ(cut.size(), first.size());
  EXPECT_NE(cut, first);
  // Only the defaults record's effect byte differs.
  size_t differences = 0;
  // Each comparison adds 0 or 1. Zoom is effect 8 and cut is effect 1, both small enough to differ
  // in a single byte.
  for (size_t i = 0; i < cut.size(); ++i) differences += cut[i] != first[i];
  EXPECT_EQ(differences, 1u);
  // The file's options stay when the command line gives one beside them, and
  // the command line's win over the file's.
  const std::string modes = Write("modes.toml", "player = \"player.exe\"\noutput = \"modes.exe\"\n"
                                                "placement = \"classic\"\nmonitors = \"same\"\n"
                                                "motion = \"classic\"\nrandom_order = \"classic\"\n"
                                                "pairs = false\nslides = [\"photos/a.jpg\"]\n");
  const RandomOrder classic = RandomOrder::kClassic;
  struct Case {
    // Ends in a space where it is not empty, because the show file's path is appended directly.
    std::string options;
    ShowOptions expected;
  } cases[] = {
      {"", {Placement::kClassic, MonitorMode::kSame, Motion::kClassic, classic}},
      {"--placement whole ", {Placement::kWhole, MonitorMode::kSame, Motion::kClassic, classic}},
      {"--monitors each ", {Placement::kClassic, MonitorMode::kEach, Motion::kClassic, classic}},
      {"--motion smooth ", {Placement::kClassic, MonitorMode::kSame, Motion::kSmooth, classic}},
      {"--random-order shuffle ", {Placement::kClassic, MonitorMode::kSame, Motion::kClassic, RandomOrder::kShuffle}},
      {"--pairs ", {Placement::kClassic, MonitorMode::kSame, Motion::kClassic, classic, true}},
  };
  // Each case changes one option and expects the others to stay as the file has them. The rows
  // that leave out the last value expect pairs to be off, as the file says.
  for (const Case& c : cases) {
    // A failed packing must stop the test here, or the output of the case before would be loaded
    // and compared.
    ASSERT_EQ(RunPacker(c.options + modes), 0) << c.options;
    // Fills the global gShowOptions from the packed file, so the comparison has to come before the
    // next load.
    LoadPayloadFrom(dir_ + "modes.exe", true);
    EXPECT_EQ(gShowOptions, c.expected) << c.options;
  }
  // A picture that is not there fails the packing (1); a mistake in the file is
  // one of the author's, as on the command line (2).
  EXPECT_EQ(RunPacker(Write("bad.toml", "slides = [\"photos/missing.jpg\"]\noutput = \"bad.exe\"\nplayer = \"player.exe\"\n")), 1);
  EXPECT_EQ(RunPacker(Write("bad.toml", "slides = [\"photos/a.jpg\"]\noutput = \"bad.exe\"\neffect = \"sparkle\"\n")), 2);
  // Neither failed run may leave an output file behind.
  EXPECT_NE(::access((dir_ + "bad.exe").c_str(), F_OK), 0);
}

// Every key, slides with and without their own conversion, and texts that
// need escaping come back from a saved file as they went in; paths are
// written relative to the file, also outside its folder.
TEST_F(ShowFileTest, SavedShowReadsBackEqualWithRelativePaths) {
  // The show file goes into one folder and the player into its sibling, so the player's path can
  // only be written by climbing out with "..".
  ASSERT_EQ(std::system(("mkdir -p " + dir_ + "show " + dir_ + "elsewhere").c_str()), 0);
  ShowFile show;
  // Holds quotes, a backslash, a tab, a line break and characters of two and three UTF-8 bytes,
  // which the writer must escape or pass through unchanged.
  show.name = "Quai \"Nord\" \\ Sud \xC3\xA9t\xC3\xA9 \xE6\xB8\xAF\ttab\nline";
  show.title = dir_ + "show/title.png";
  show.url = "http://example.com/a b?x=\"1\"";
  show.web_jump_key = 0x7B;
  show.effect = 8;
  show.scaling = 1;
  show.order = 1;
  // Zero is a value like any other and has to come back as 0.
  show.transition = 0;
  // The longest sustain the reader accepts.
  show.sustain = 60;
  show.placement = Placement::kClassic;
  show.monitors = MonitorMode::kSame;
  show.motion = Motion::kClassic;
  show.random_order = RandomOrder::kShuffle;
  show.pairs = true;
  show.caption = CaptionSource::kText;
  show.caption_corner = CaptionCorner::kTopLeft;
  show.clock = ClockFace::kDateTime;
  show.clock_monitors = ClockMonitors::kPrimary;
  show.convert.fit = std::pair{2560, 1440};
  show.convert.format = SlideFormat::Jpeg;
  show.convert.quality = 77;
  show.output = dir_ + "show/out/Quai.exe";
  show.player = dir_ + "elsewhere/diascope.exe";
  show.code_page = 1250;
  show.allow_extra = false;
  show.msi = ShowFile::Msi{dir_ + "show/out/Quai.msi", "1.2.3"};
  show.slides.push_back({dir_ + "show/photos/a b.jpg", {}});
  ShowFile::Slide map{dir_ + "show/map.png", {}};
  map.convert.fit = std::pair{800, 600};
  map.convert.format = SlideFormat::Bmp;
  map.convert.quality = 100;
  show.slides.push_back(map);
  // Sets one conversion value alone, so fit and format must come back unset and not filled in from
  // the file's own.
  ShowFile::Slide only_quality{dir_ + "show/q.jpg", {}};
  only_quality.convert.quality = 1;
  show.slides.push_back(only_quality);
  ShowFile::Slide captioned{dir_ + "show/c.jpg", {}, "\"Quai\" \\ \xC3\xA9t\xC3\xA9"};
  show.slides.push_back(captioned);

  const std::string path = dir_ + "show/show.toml";
  SaveShowFile(show, path);
  // No temporary file may remain once the save is done.
  EXPECT_NE(::access((path + ".part").c_str(), F_OK), 0);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  // Every path set above lies under the scratch folder, so finding its name anywhere means that
  // one was written absolute.
  EXPECT_EQ(text.find(dir_), std::string::npos) << text;
  EXPECT_NE(text.find("\"photos/a b.jpg\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"../elsewhere/diascope.exe\""), std::string::npos) << text;

  ShowFile back = LoadShowFile(path);
  // Read back beside the file: the one outside its folder through "..".
  ASSERT_TRUE(back.player);
  // Reading joins the folder and the written path without resolving the "..". The text therefore
  // differs from what was saved, and the original is put back below so that the comparison can
  // cover all other fields.
  EXPECT_EQ(*back.player, dir_ + "show/../elsewhere/diascope.exe");
  back.player = show.player;
  EXPECT_TRUE(back == show);

  // The effects only smooth motion draws come back by name, with or without
  // the motion key that allows them.
  for (const uint8_t effect : {kEffectCrossFade, kEffectPanAndZoom}) {
    // With the motion key unset these effects must still load; only an explicit classic motion
    // rules them out.
    for (const std::optional<Motion> motion : {std::optional<Motion>(Motion::kSmooth), std::optional<Motion>()}) {
      ShowFile smooth;
      smooth.effect = effect;
      smooth.motion = motion;
      smooth.slides.push_back({dir_ + "a.jpg", {}});
      SaveShowFile(smooth, dir_ + "smooth.toml");
      const std::vector<uint8_t> saved = ReadFileBytes(dir_ + "smooth.toml");
      // The reader also takes effect numbers, so a correct round trip alone would not show that
      // the name was written.
      EXPECT_NE(std::string(saved.begin(), saved.end())
                    .find(effect == kEffectCrossFade ? "effect = \"cross-fade\"\n" : "effect = \"pan-and-zoom\"\n"),
                std::string::npos);
      EXPECT_TRUE(LoadShowFile(dir_ + "smooth.toml") == smooth) << int(effect);
    }
  }

  // Each web-jump key comes back as the same code.
  for (const int16_t key : {0, 1, 8, 9, 13, 0x30, 0x39, 0x41, 0x5A, 0x61, 0x70, 0x87, 0x88, 255}) {
    // The codes sit at the edges of ranges: 0 and 255, the digits 0x30 to 0x39, the letters 0x41
    // to 0x5A and the function keys F1 to F24 at 0x70 to 0x87, with 0x88 just past them.
    ShowFile keyed;
    keyed.web_jump_key = key;
    keyed.slides.push_back({dir_ + "a.jpg", {}});
    SaveShowFile(keyed, dir_ + "key.toml");
    EXPECT_EQ(LoadShowFile(dir_ + "key.toml").web_jump_key, key) << key;
  }
}

// Text that is not UTF-8 (here Windows-1252 bytes) is refused, naming its
// field, and the file already there stays as it was.
TEST_F(ShowFileTest, RefusesTextThatIsNotUtf8AndKeepsTheFileThere) {
  const std::string path = Write("kept.toml", "slides = [\"a.jpg\"]\n");
  // In UTF-8 the bytes EA, E0 and EB each open a three-byte character, but here plain letters or a
  // space follow them.
  const std::string latin = "F\xEAte \xE0 No\xEBl";
  const struct {
    const char* field;
    std::function<void(ShowFile&)> set;
  } cases[] = {
      {"name", [&](ShowFile& s) { s.name = latin; }},
      {"title", [&](ShowFile& s) { s.title = dir_ + latin + ".png"; }},
      {"url", [&](ShowFile& s) { s.url = "http://example.com/" + latin; }},
      {"output", [&](ShowFile& s) { s.output = dir_ + latin + ".exe"; }},
      {"the path of slide 2", [&](ShowFile& s) { s.slides.push_back({dir_ + latin + ".jpg", {}}); }},
      {"[msi] output", [&](ShowFile& s) { s.msi = ShowFile::Msi{dir_ + latin + ".msi", std::nullopt}; }},
      // A lone surrogate's bytes and an overlong slash are not UTF-8 either.
      {"name", [&](ShowFile& s) { s.name = "\xED\xA0\x80"; }},
      {"name", [&](ShowFile& s) { s.name = "\xC0\xAF"; }},
  };
  for (const auto& c : cases) {
    ShowFile show;
    show.name = "Caf\xC3\xA9";
    // The show is valid until the case changes it, with two-byte characters in its name and path,
    // so a refusal can only come from the changed field. This is slide 1, which makes the one a
    // case adds slide 2.
    show.slides.push_back({dir_ + "\xCE\xBB\xCE\xB9\xCE\xBC\xCE\xAC\xCE\xBD\xCE\xB9.jpg", {}});
    c.set(show);
    try {
      SaveShowFile(show, path);
      ADD_FAILURE() << c.field << " was written";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(c.field) + " is not UTF-8"), std::string::npos) << e.what();
    }
    // Checked after every refused save: the text must be judged before the existing file is
    // touched.
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "slides = [\"a.jpg\"]\n") << c.field;
    EXPECT_NE(::access((path + ".part").c_str(), F_OK), 0);
  }
}

TEST(ShowFilePaths, TakesBothSeparatorsAndDriveLetters) {
  // A drive letter with a separator, a share or a leading slash makes a path absolute, on whatever
  // system the test runs.
  EXPECT_TRUE(IsAbsolutePath("C:\\Shows\\a.jpg"));
  EXPECT_TRUE(IsAbsolutePath("d:/a.jpg"));
  EXPECT_TRUE(IsAbsolutePath("\\\\server\\share\\a.jpg"));
  EXPECT_TRUE(IsAbsolutePath("/home/a.jpg"));
  EXPECT_FALSE(IsAbsolutePath("photos\\a.jpg"));
  EXPECT_FALSE(IsAbsolutePath(""));

  // The folder's part and the file's part keep their own separators. "C:show.toml" has no
  // separator after the drive, and none may be added: C:\a.jpg would be a different file from
  // C:a.jpg.
  const struct {
    const char* show_file;
    const char* in_file;
    const char* read;
  } reads[] = {
      {"C:\\Shows\\show.toml", "pics\\a.jpg", "C:\\Shows\\pics\\a.jpg"},
      {"C:\\Shows\\show.toml", "D:/x.jpg", "D:/x.jpg"},
      {"C:\\Shows/show.toml", "\\\\server\\x.jpg", "\\\\server\\x.jpg"},
      {"C:show.toml", "a.jpg", "C:a.jpg"},
      {"show.toml", "a.jpg", "a.jpg"},
      {"/home/me/show.toml", "a.jpg", "/home/me/a.jpg"},
  };
  for (const auto& r : reads) EXPECT_EQ(ResolveInFolder(FolderOf(r.show_file), r.in_file), r.read) << r.show_file;

  const struct {
    const char* path;
    const char* folder;
    const char* written;
  } writes[] = {
      {"C:\\Shows\\pics\\a.jpg", "C:\\Shows\\", "pics/a.jpg"},
      {"c:\\shows\\Pics\\a.jpg", "C:\\Shows\\", "Pics/a.jpg"},  // Windows names ignore case
      {"C:\\Other\\b.jpg", "C:\\Shows\\sub\\", "../../Other/b.jpg"},
      {"C:\\Shows\\.\\x\\..\\a.jpg", "C:/Shows/", "a.jpg"},
      {"D:\\x.jpg", "C:\\Shows\\", "D:\\x.jpg"},  // another drive cannot be reached
      {"/home/me/pics/x.jpg", "/home/me/", "pics/x.jpg"},
      {"/home/Me/x.jpg", "/home/me/", "../Me/x.jpg"},  // here case counts
      {"/x.jpg", "/home/me/", "../../x.jpg"},
      {"/x.jpg", "C:\\Shows\\", "/x.jpg"},
      // A share is a root: another one is reached by its own name.
      {"\\\\otherpc\\pics\\a.jpg", "\\\\nas\\photos\\shows\\", "\\\\otherpc\\pics\\a.jpg"},
      {"\\\\nas\\pics\\a.jpg", "\\\\nas\\photos\\shows\\", "\\\\nas\\pics\\a.jpg"},
      {"\\\\NAS\\Photos\\pics\\a.jpg", "\\\\nas\\photos\\shows\\", "../pics/a.jpg"},
      {"//nas/photos/a.jpg", "\\\\nas\\photos\\shows\\", "../a.jpg"},
      {"\\\\nas\\photos\\a.jpg", "C:\\Shows\\", "\\\\nas\\photos\\a.jpg"},
  };
  for (const auto& w : writes) EXPECT_EQ(RelativeToFolder(w.path, w.folder), w.written) << w.path;

  // Paths on a drive or share come out with backslashes, the drive letter in capitals and the
  // server and share in small letters. In ../a/../../x.jpg the a cancels the ".." after it,
  // leaving two steps up, and a path that cancels out entirely becomes a single dot.
  const struct {
    const char* path;
    const char* tidy;
  } tidies[] = {
      {"C:\\Shows\\../Photos/x.png", "C:\\Photos\\x.png"},  // a show file's path joined to its folder
      {"c:/a/./b/../c.jpg", "C:\\a\\c.jpg"},
      {"C:\\..\\x.jpg", "C:\\x.jpg"},  // nothing above a drive's root
      {"C:x\\..\\y.jpg", "C:y.jpg"},
      {"\\\\NAS\\Photos\\a\\..\\b.jpg", "\\\\nas\\photos\\b.jpg"},
      {"/home/me/shows/../pics//x.jpg", "/home/me/pics/x.jpg"},
      {"../a/../../x.jpg", "../../x.jpg"},  // a relative path keeps what it climbs
      {"a/..", "."},
  };
  for (const auto& t : tidies) EXPECT_EQ(TidyPath(t.path), t.tidy) << t.path;
}

}  // namespace
}  // namespace diascope
