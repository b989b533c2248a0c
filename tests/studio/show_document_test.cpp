/*
 * Exercises the document behind a show: edits to its list of pictures, its settings, each
 * picture's own conversion and caption, and its way to a file and back. Tests of edits run tables
 * of cases against fresh documents, which are saved first so that Dirty reports only the edit
 * being tried. File tests write a show by hand, load it, change it, save it and load the result
 * into a second document, so that what was written is judged by what is read. Refused input must
 * throw and leave the document as it was. Undo works on snapshots of the content that the caller
 * takes before each edit.
 */
#include "studio/show_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "settings/show_options.h"
#include "studio/show_history.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

// Reduces the document to its paths in show order, so one comparison checks both which pictures it
// holds and where they stand.
std::vector<std::string> Paths(const ShowDocument& document) {
  std::vector<std::string> paths;
  for (const DocumentPicture& picture : document.Pictures()) paths.push_back(picture.path);
  return paths;
}

TEST(ShowDocument, EditsKeepOrderAndMarkTheShowChanged) {
  ShowDocument document;
  EXPECT_FALSE(document.Dirty());
  EXPECT_EQ(document.WindowTitle(), "Untitled - Diascope Studio");

  // Repeats, also as Windows spells the same file otherwise, are skipped.
  EXPECT_EQ(document.Add({"C:\\p\\a.jpg", "C:\\p\\b.jpg", "c:/P/A.JPG", "C:\\p\\c.png", "C:\\p\\b.jpg"}), 3u);
  // The first spelling given is the one kept: c:/P/A.JPG is taken for a.jpg and leaves that entry
  // as it was written.
  EXPECT_EQ(Paths(document), (std::vector<std::string>{"C:\\p\\a.jpg", "C:\\p\\b.jpg", "C:\\p\\c.png"}));
  EXPECT_TRUE(document.Dirty());
  EXPECT_EQ(document.WindowTitle(), "Untitled* - Diascope Studio");

  // `changes` is expected both of the edit's return value and of Dirty afterwards, and `after`
  // lists the letters of the files left, in order. An edit that does nothing must therefore
  // neither report a change nor mark the show.
  const struct {
    const char* what;
    std::function<bool(ShowDocument&)> edit;
    bool changes;
    std::vector<std::string> after;
  } edits[] = {
      {"add nothing new", [](ShowDocument& d) { return d.Add({"C:\\p\\a.jpg"}) > 0; }, false, {"a", "b", "c"}},
      {"add at a row, a repeat skipped", [](ShowDocument& d) { return d.Add({"C:\\p\\x.jpg", "C:\\p\\B.jpg", "C:\\p\\y.jpg"}, 1) > 0; },
       true, {"a", "x", "y", "b", "c"}},
      {"add past the end", [](ShowDocument& d) { return d.Add({"C:\\p\\x.jpg"}, 9) > 0; }, true, {"a", "b", "c", "x"}},
      {"move the first up", [](ShowDocument& d) { return d.MoveUp(0); }, false, {"a", "b", "c"}},
      {"move the last down", [](ShowDocument& d) { return d.MoveDown(2); }, false, {"a", "b", "c"}},
      {"move past the end", [](ShowDocument& d) { return d.MoveDown(7); }, false, {"a", "b", "c"}},
      {"remove past the end", [](ShowDocument& d) { return d.Remove(3); }, false, {"a", "b", "c"}},
      {"move the last up", [](ShowDocument& d) { return d.MoveUp(2); }, true, {"a", "c", "b"}},
      {"move the first down", [](ShowDocument& d) { return d.MoveDown(0); }, true, {"b", "a", "c"}},
      {"remove the middle", [](ShowDocument& d) { return d.Remove(1); }, true, {"a", "c"}},
      {"facts are no change", [](ShowDocument& d) { d.SetFacts(0, PictureFacts{640, 480, "JPEG", "", "", ""}); return false; },
       false, {"a", "b", "c"}},
  };
  for (const auto& e : edits) {
    ShowDocument edited = document;
    // Adding the three pictures marked the document, and the copy took that mark along. Without
    // this save Dirty would be true even after an edit that changes nothing.
    edited.Save(::testing::TempDir() + "edits-" + std::to_string(::getpid()) + ".toml");  // clean
    EXPECT_EQ(e.edit(edited), e.changes) << e.what;
    EXPECT_EQ(edited.Dirty(), e.changes) << e.what;
    std::vector<std::string> letters;
    // The file's letter stands at index 5, after the five characters of C:\p\, so C:\p\x.jpg gives
    // x.
    for (const std::string& path : Paths(edited)) letters.push_back(path.substr(5, 1));
    EXPECT_EQ(letters, e.after) << e.what;
  }
  std::remove((::testing::TempDir() + "edits-" + std::to_string(::getpid()) + ".toml").c_str());
}

TEST(ShowDocument, SeveralRowsAreRemovedOrMovedAsABlockKeepingTheirOrder) {
  // Rows move one place at a time and never past one another. Moving 0, 1 and 3 up from abcde, a
  // and b are already at the top, so only d changes places with c: the list becomes abdce and the
  // rows come back as 0, 1, 2.
  const struct {
    const char* what;
    std::vector<size_t> rows;
    int move;  // -1 up, 1 down, 0 remove
    std::string after;
    std::vector<size_t> rows_after;  // where the rows are after a move
  } cases[] = {
      {"remove scattered rows, repeated, unsorted, one out of range", {4, 1, 9, 1}, 0, "acd", {}},
      {"remove nothing in range", {7}, 0, "abcde", {}},
      {"move a block up", {2, 3}, -1, "acdbe", {1, 2}},
      {"move scattered rows down", {0, 2}, 1, "badce", {1, 3}},
      {"a block at the top holds back the rows after it", {0, 1, 3}, -1, "abdce", {0, 1, 2}},
      {"a block at the bottom stays", {3, 4}, 1, "abcde", {3, 4}},
      {"one at the bottom stays while the others move", {1, 4}, 1, "acbde", {2, 4}},
  };
  for (const auto& c : cases) {
    ShowDocument document;
    document.Add({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg", "C:\\e.jpg"});
    document.Save(::testing::TempDir() + "rows-" + std::to_string(::getpid()) + ".toml");  // clean
    // Move writes the rows' new places into the vector it is given, so that a selection can follow
    // its pictures. The case itself is const, hence the copy.
    std::vector<size_t> rows = c.rows;
    // Remove returns how many pictures went, Move whether anything moved; comparing the count with
    // 0 lets the same checks serve both.
    const bool changed = c.move == 0 ? document.Remove(rows) > 0 : document.Move(rows, c.move < 0);
    std::string letters;
    for (const std::string& path : Paths(document)) letters += path.substr(3, 1);
    EXPECT_EQ(letters, c.after) << c.what;
    EXPECT_EQ(changed, letters != "abcde") << c.what;
    EXPECT_EQ(document.Dirty(), changed) << c.what;
    // Only a move says where its rows ended up, so the removal cases leave `rows_after` empty and
    // unchecked.
    if (c.move != 0) {
      EXPECT_EQ(rows, c.rows_after) << c.what;
    }
  }
  std::remove((::testing::TempDir() + "rows-" + std::to_string(::getpid()) + ".toml").c_str());
}

TEST(ShowDocument, RowsDraggedToAGapMoveThereAsABlockKeepingTheirOrder) {
  const struct {
    const char* what;
    std::vector<size_t> rows;
    // Chosen rows above the gap leave it when they are lifted out, so the block lands after the
    // unchosen rows that stood before the gap. With rows 0 and 1 and the gap before 4, c and d
    // stay ahead, giving cdabe and rows 2, 3. With rows 0, 2 and 4 and the gap before 2, only b
    // stays ahead, giving baced and rows 1, 2, 3.
    size_t before;  // the gap before this row, as the list stood
    std::string after;
    std::vector<size_t> rows_after;
  } cases[] = {
      {"a block to the top", {2, 3}, 0, "cdabe", {0, 1}},
      {"a block to the end", {1, 2}, 5, "adebc", {3, 4}},
      {"past the end is the end", {0}, 99, "bcdea", {4}},
      {"a block down into the middle", {0, 1}, 4, "cdabe", {2, 3}},
      {"a block up into the middle", {3, 4}, 1, "adebc", {1, 2}},
      {"onto itself", {1, 2}, 2, "abcde", {1, 2}},
      {"just after itself", {1, 2}, 3, "abcde", {1, 2}},
      {"rows not adjacent gather at the gap", {0, 2, 4}, 2, "baced", {1, 2, 3}},
      {"rows not adjacent gather at the top", {1, 3}, 0, "bdace", {0, 1}},
      {"repeats and rows out of range ignored", {3, 7, 3}, 0, "dabce", {0}},
      {"nothing chosen", {}, 0, "abcde", {}},
  };
  for (const auto& c : cases) {
    ShowDocument document;
    document.Add({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg", "C:\\d.jpg", "C:\\e.jpg"});
    document.Save(::testing::TempDir() + "drag-" + std::to_string(::getpid()) + ".toml");  // clean
    std::vector<size_t> rows = c.rows;
    const bool changed = document.MoveTo(rows, c.before);
    std::string letters;
    for (const std::string& path : Paths(document)) letters += path.substr(3, 1);
    EXPECT_EQ(letters, c.after) << c.what;
    // A change is judged by the order of the list, not by whether rows were chosen: dropping b and
    // c into the gap just after them reports nothing and leaves the show clean.
    EXPECT_EQ(changed, letters != "abcde") << c.what;
    EXPECT_EQ(document.Dirty(), changed) << c.what;
    EXPECT_EQ(rows, c.rows_after) << c.what;
  }
  std::remove((::testing::TempDir() + "drag-" + std::to_string(::getpid()) + ".toml").c_str());
}

TEST(ShowDocument, SettingsOutOfRangeAreRefusedAndTheSameOnesAreNoChange) {
  ShowDocument document;
  const DocumentSettings defaults;
  document.SetSettings(defaults);
  EXPECT_FALSE(document.Dirty());

  // `what` is the word the error message must begin with, so each case also checks that the
  // refusal names the right setting.
  const struct {
    const char* what;
    std::function<void(DocumentSettings&)> set;
  } refused[] = {
      {"effect", [](DocumentSettings& s) { s.effect = 11; }},
      // A classic show's player plays the smooth effects as Cut.
      {"effect", [](DocumentSettings& s) {
         s.motion = Motion::kClassic;
         s.effect = kEffectCrossFade;
       }},
      {"scaling", [](DocumentSettings& s) { s.scaling = 4; }},
      {"order", [](DocumentSettings& s) { s.order = 2; }},
      {"transition", [](DocumentSettings& s) { s.transition = 51; }},
      {"transition", [](DocumentSettings& s) { s.transition = -1; }},
      {"sustain", [](DocumentSettings& s) { s.sustain = 0; }},
      {"sustain", [](DocumentSettings& s) { s.sustain = 61; }},
      {"quality", [](DocumentSettings& s) { s.quality = 0; }},
      {"quality", [](DocumentSettings& s) { s.quality = 101; }},
      {"web-jump key", [](DocumentSettings& s) { s.web_jump_key = 256; }},
      {"fit", [](DocumentSettings& s) { s.fit = std::pair{0, 1080}; }},
      // The packer refuses a clock in a classic show.
      {"clock", [](DocumentSettings& s) {
         s.motion = Motion::kClassic;
         // Effect 1 is one that a classic show takes. With an effect it refuses, the error could
         // name the effect and the clock would go untested.
         s.effect = 1;
         s.clock = ClockFace::kTime;
       }},
      {"clock", [](DocumentSettings& s) { s.clock = ClockFace(3); }},
      {"caption", [](DocumentSettings& s) { s.caption = CaptionSource(4); }},
  };
  for (const auto& r : refused) {
    DocumentSettings wrong = defaults;
    // A second field differs beside the bad one, so a SetSettings that stored fields before it had
    // checked them all would fail the comparison with the defaults below.
    wrong.name = "changed too";
    r.set(wrong);
    try {
      document.SetSettings(wrong);
      ADD_FAILURE() << r.what << " accepted";
    } catch (const std::invalid_argument& e) {
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the message begins with the setting's name.
      EXPECT_EQ(std::string(e.what()).rfind(r.what, 0), 0u) << e.what();
    }
    EXPECT_TRUE(document.Settings() == defaults) << r.what;
    EXPECT_FALSE(document.Dirty()) << r.what;
  }
  // The ends of each range are taken.
  DocumentSettings edges = defaults;
  // Several of these lie one step from a value refused above: scaling 3 against 4, order 1 against
  // 2, transition 50 against 51, sustain 1 against 0, quality 100 against 101, the key 255 against
  // 256.
  edges.effect = kEffectPanAndZoom;
  edges.scaling = 3;
  edges.order = 1;
  edges.transition = 50;
  edges.sustain = 1;
  edges.quality = 100;
  edges.web_jump_key = 255;
  edges.fit = std::pair{65535, 1};
  document.SetSettings(edges);
  EXPECT_TRUE(document.Dirty());
  EXPECT_TRUE(document.Settings() == edges);
}

// Gives each test a folder named after the process, removed with all its contents afterwards.
// `dir_` ends in a slash, so file names are appended to it directly. No test here writes a picture
// file: loading, adding and saving have to work on paths alone.
class ShowDocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "document-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_ + "photos").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

// What the window edits survives a save and a load, keys it has no control
// for are kept, and the title follows the file and its changes.
TEST_F(ShowDocumentFileTest, SaveAndLoadKeepTheShowAndClearTheChangeMark) {
  // The code page, output, format and allow_extra are not set through the settings below, so
  // finding them after the reload shows that they pass through an edit and a save. The second
  // slide carries a quality and a caption of its own for the same purpose.
  const std::string hand = "codepage = 1251\noutput = \"out/Made.exe\"\nformat = \"bmp\"\nallow_extra = true\n"
                           "random_order = \"classic\"\npairs = true\n"
                           "caption = \"date\"\ncaption_corner = \"top-left\"\n"
                           "slides = [\"photos/a.jpg\", { path = \"photos/b.png\", quality = 50, caption = \"Pier\" }]\n";
  WriteFileBytes(dir_ + "hand.toml", std::vector<uint8_t>(hand.begin(), hand.end()));
  ShowDocument document;
  document.Load(dir_ + "hand.toml");
  EXPECT_FALSE(document.Dirty());
  EXPECT_EQ(document.WindowTitle(), "hand.toml - Diascope Studio");
  // Slides written relative to the show file are held joined to that file's folder.
  EXPECT_EQ(Paths(document), (std::vector<std::string>{dir_ + "photos/a.jpg", dir_ + "photos/b.png"}));

  DocumentSettings s = document.Settings();
  EXPECT_EQ(s.random_order, RandomOrder::kClassic);
  EXPECT_TRUE(s.pairs);
  EXPECT_EQ(s.caption, CaptionSource::kDate);
  EXPECT_EQ(s.caption_corner, CaptionCorner::kTopLeft);
  s.effect = 3;
  s.scaling = 0;
  s.order = 1;
  s.transition = 7;
  s.sustain = 42;
  // The name mixes a UTF-8 letter, quotes and a backslash, which have to be escaped and read back
  // correctly for the settings to compare equal after the reload.
  s.name = "Caf\xC3\xA9 \"du\" \\ Port";
  s.title = dir_ + "photos/title.bmp";
  s.url = "https://example.com/";
  s.web_jump_key = 0x71;
  s.fit = std::pair{3840, 2160};
  s.quality = 64;
  s.placement = Placement::kClassic;
  // Random order, pairs, caption and corner each get a value other than the one hand.toml gave
  // them, so the reload cannot pass by returning the old ones.
  s.random_order = RandomOrder::kShuffle;
  s.pairs = false;
  s.caption = CaptionSource::kName;
  s.caption_corner = CaptionCorner::kTopRight;
  s.motion = Motion::kClassic;
  s.clock_monitors = ClockMonitors::kPrimary;
  document.SetSettings(s);
  document.Add({dir_ + "photos/c.jpg"});
  EXPECT_EQ(document.WindowTitle(), "hand.toml* - Diascope Studio");

  document.Save(dir_ + "saved.toml");
  EXPECT_FALSE(document.Dirty());
  // Saving under a new name makes that file the document's own, and the title follows it.
  EXPECT_EQ(document.Path(), dir_ + "saved.toml");
  EXPECT_EQ(document.WindowTitle(), "saved.toml - Diascope Studio");

  ShowDocument again;
  again.Load(dir_ + "saved.toml");
  EXPECT_TRUE(again.Settings() == s);
  EXPECT_EQ(Paths(again), Paths(document));
  // The slide keeps its own 50 although the show's quality is now 64.
  EXPECT_EQ(again.Pictures()[1].convert.quality, 50);
  const ShowFile file = again.ToShowFile();
  EXPECT_EQ(file.code_page, 1251);
  // The output was written as a relative path and, like the slides, is resolved against the folder
  // of the show file.
  EXPECT_EQ(file.output, dir_ + "out/Made.exe");
  EXPECT_EQ(file.convert.format, SlideFormat::Bmp);
  EXPECT_EQ(file.allow_extra, true);
  EXPECT_EQ(file.random_order, RandomOrder::kShuffle);
  EXPECT_EQ(file.pairs, false);
  EXPECT_EQ(file.caption, CaptionSource::kName);
  EXPECT_EQ(file.caption_corner, CaptionCorner::kTopRight);
  EXPECT_EQ(file.clock, ClockFace::kNone);
  EXPECT_EQ(file.clock_monitors, ClockMonitors::kPrimary);
  EXPECT_EQ(file.slides[1].caption, "Pier");

  // A file that cannot be read leaves the document as it was.
  const std::string bad = "effect = \"sparkle\"\nslides = [\"a.jpg\"]\n";
  WriteFileBytes(dir_ + "bad.toml", std::vector<uint8_t>(bad.begin(), bad.end()));
  again.Add({dir_ + "photos/d.jpg"});
  EXPECT_THROW(again.Load(dir_ + "bad.toml"), UsageError);
  EXPECT_TRUE(again.Dirty());
  // Three pictures came from saved.toml and d.jpg was added since. The refused file lists a single
  // slide, so any part of it taken over would show here or in the path.
  EXPECT_EQ(again.Pictures().size(), 4u);
  EXPECT_EQ(again.Path(), dir_ + "saved.toml");

  // An empty show is not saved: the format needs a slide.
  ShowDocument empty;
  EXPECT_THROW(empty.Save(dir_ + "empty.toml"), std::runtime_error);
  // access returns 0 for a file that exists, so any other result means the refused save left
  // nothing on disk.
  EXPECT_NE(::access((dir_ + "empty.toml").c_str(), F_OK), 0);
  EXPECT_EQ(empty.Path(), "");
}

// A show reopened from another folder holds its pictures as tidy paths, and
// a picture however written is held once.
TEST_F(ShowDocumentFileTest, PathsAreTidiedAndAPictureIsHeldOnceHoweverWritten) {
  ASSERT_EQ(std::system(("mkdir -p " + dir_ + "shows").c_str()), 0);
  const std::string text = "title = \"../photos/./t.bmp\"\nslides = [\"../photos/a.jpg\", \"./../photos/b.png\"]\n";
  WriteFileBytes(dir_ + "shows/s.toml", std::vector<uint8_t>(text.begin(), text.end()));
  ShowDocument document;
  // The path of the show is itself written with a detour through photos, and must come out tidied
  // as its slides do.
  document.Load(dir_ + "photos/../shows/s.toml");
  EXPECT_EQ(Paths(document), (std::vector<std::string>{dir_ + "photos/a.jpg", dir_ + "photos/b.png"}));
  EXPECT_EQ(document.Settings().title, dir_ + "photos/t.bmp");
  EXPECT_EQ(document.Path(), dir_ + "shows/s.toml");
  // Only c.jpg is new. a.jpg is already held, and the second path leads through shows/.. to b.png
  // in other letter case, which counts as the same picture.
  EXPECT_EQ(document.Add({dir_ + "photos/a.jpg", dir_ + "shows/../photos/B.PNG", dir_ + "photos/./c.jpg"}), 1u);
  EXPECT_EQ(Paths(document).back(), dir_ + "photos/c.jpg");

  ShowDocument windows;
  // Paths with a drive letter are held with backslashes whichever slashes they came with, and the
  // first spelling's letter case stays. Here Shows\.. drops out and the other two paths fold into
  // the first.
  EXPECT_EQ(windows.Add({"C:\\Shows\\../Photos/x.png", "c:\\photos\\X.PNG", "C:/Photos/./x.png"}), 1u);
  EXPECT_EQ(Paths(windows), std::vector<std::string>{"C:\\Photos\\x.png"});
}

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Resolves . and .. by text alone, without looking at the disk, so a path such as
// other/../shows/a.jpg compares equal to shows/a.jpg. The test below cares which picture is named,
// not how it is spelt.
std::vector<std::string> Normal(const std::vector<std::string>& paths) {
  std::vector<std::string> normal;
  for (const std::string& path : paths) normal.push_back(std::filesystem::path(path).lexically_normal().string());
  return normal;
}

// A show opened through a relative path keeps naming the same pictures when
// the current folder moves before it is saved, into its own folder or
// another, through an absolute or a relative path.
TEST_F(ShowDocumentFileTest, AShowOpenedThroughARelativePathSavesItsPicturesWhereverTheCurrentFolderIs) {
  ASSERT_EQ(std::system(("mkdir -p " + dir_ + "shows/photos " + dir_ + "other").c_str()), 0);
  const std::string hand = "title = \"title.png\"\nslides = [\"a.jpg\", \"photos/b.jpg\"]\n";
  WriteFileBytes(dir_ + "shows/Harbour.toml", std::vector<uint8_t>(hand.begin(), hand.end()));
  const std::vector<std::string> pictures = {dir_ + "shows/a.jpg", dir_ + "shows/photos/b.jpg"};
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it must be put back for the tests that
  // follow, also if something below throws. The destructor runs before TearDown, so `dir_` is no
  // longer the current folder when it is deleted.
  struct Back {
    std::filesystem::path folder;
    ~Back() { std::filesystem::current_path(folder); }
  } back{before};

  std::filesystem::current_path(dir_);
  ShowDocument document;
  document.Load("shows/Harbour.toml");
  EXPECT_EQ(Normal(Paths(document)), pictures);
  // The path is made absolute while loading, when the current folder is still the one the relative
  // path was meant from. Saving to Path() later therefore reaches the same file from anywhere.
  EXPECT_EQ(document.Path(), dir_ + "shows/Harbour.toml");

  // The saves run in this order on one document, and each moves it to the file written. Slides are
  // listed relative to the folder of that file: from other/Copy.toml they need ../shows/, and in
  // shows/Again.toml they are plain a.jpg and photos/b.jpg again.
  const struct {
    const char* current;  // the current folder when saving, under dir_
    std::string save_as;  // empty: the file it was opened from
    std::string written;  // the file written, under dir_
    const char* listed;   // the slides as the file lists them
  } saves[] = {
      {"other", "", "shows/Harbour.toml", "\"a.jpg\",\n  \"photos/b.jpg\","},
      {"other", "Copy.toml", "other/Copy.toml", "\"../shows/a.jpg\",\n  \"../shows/photos/b.jpg\","},
      {"", "shows/Again.toml", "shows/Again.toml", "\"a.jpg\",\n  \"photos/b.jpg\","},
  };
  for (const auto& save : saves) {
    std::filesystem::current_path(dir_ + save.current);
    document.Save(save.save_as.empty() ? document.Path() : save.save_as);
    EXPECT_EQ(document.Path(), dir_ + save.written);
    const std::string text = FileText(dir_ + save.written);
    EXPECT_NE(text.find(save.listed), std::string::npos) << save.written << ":\n" << text;

    // Reading the file into a fresh document checks that the relative paths just written lead back
    // to the same pictures and title.
    ShowDocument again;
    again.Load(dir_ + save.written);
    EXPECT_EQ(Normal(Paths(again)), pictures) << save.written;
    EXPECT_EQ(std::filesystem::path(again.Settings().title).lexically_normal().string(), dir_ + "shows/title.png")
        << save.written;
  }
}

TEST(ShowDocument, SortsByNameAsTheFileManagerDoesAndByDateTakenTheUndatedLast) {
  ShowDocument document;
  document.Add({"C:\\s\\img10.jpg", "C:\\s\\IMG9.jpg", "C:\\s\\a.jpg", "C:\\t\\img9.jpg", "C:\\s\\Beach.jpg"});
  // Rows 0 and 3 share one time to make a tie. Row 2 gets no facts at all and row 4 an empty date,
  // the two ways in which a picture can be undated.
  const std::pair<size_t, const char*> dates[] = {
      {0, "2021:05:01 10:00:00"}, {1, "2023:01:01 08:00:00"}, {3, "2021:05:01 10:00:00"}, {4, ""}};
  for (const auto& [row, taken] : dates) {  // a.jpg not looked at yet; Beach.jpg without a date
    PictureFacts facts;
    facts.taken = taken;
    document.SetFacts(row, facts);
  }
  EXPECT_TRUE(document.Sort(PictureSort::kName));
  // Digits compare as numbers, so img9 comes before img10, and letter case is ignored. The folder
  // does not come first: t\img9.jpg stands ahead of s\img10.jpg.
  EXPECT_EQ(Paths(document), (std::vector<std::string>{"C:\\s\\a.jpg", "C:\\s\\Beach.jpg", "C:\\s\\IMG9.jpg",
                                                       "C:\\t\\img9.jpg", "C:\\s\\img10.jpg"}));
  EXPECT_TRUE(document.Sort(PictureSort::kTaken));
  // Pictures that tie stand as the name sort left them: img9 before img10, though img10 was added
  // first, and a.jpg before Beach.jpg among the undated.
  EXPECT_EQ(Paths(document), (std::vector<std::string>{"C:\\t\\img9.jpg", "C:\\s\\img10.jpg", "C:\\s\\IMG9.jpg",
                                                       "C:\\s\\a.jpg", "C:\\s\\Beach.jpg"}));
  EXPECT_FALSE(document.Sort(PictureSort::kTaken));  // already so: no change, so no undo step
}

TEST(ShowDocument, PicturesChosenTogetherTakeTheirOwnSettingsFieldByField) {
  ShowDocument document;
  document.Add({"C:\\a.jpg", "C:\\b.jpg", "C:\\c.jpg"});
  // A field left unset in a change keeps what each picture has, and SetConvert returns how many
  // pictures it altered.
  ConvertChange first;
  first.fit = std::pair{800, 600};
  first.quality = 70;
  EXPECT_EQ(document.SetConvert({0, 1, 7}, first), 2u);  // a row out of range is ignored
  ConvertChange format;  // fit and quality left as each has them
  format.format = SlideFormat::Bmp;
  EXPECT_EQ(document.SetConvert({1, 2}, format), 2u);
  ConvertChange back;  // b's quality back to the show's
  // The field is set, but to an empty optional: that clears the picture's own value, whereas a
  // field not set at all would leave the 70 in place.
  back.quality = std::optional<int32_t>();
  EXPECT_EQ(document.SetConvert({1}, back), 1u);
  EXPECT_EQ(document.SetConvert({1}, back), 0u);  // no change, so no undo step
  const auto own = [&](size_t row) { return document.Pictures()[row].convert; };
  // The first picture keeps the size and quality of the first change. The second has its size from
  // the first, its format from the second and its quality cleared by the third. The last took only
  // the format.
  EXPECT_EQ(own(0), (ConvertOverrides{std::pair{800, 600}, std::nullopt, 70}));
  EXPECT_EQ(own(1), (ConvertOverrides{std::pair{800, 600}, SlideFormat::Bmp, std::nullopt}));
  EXPECT_EQ(own(2), (ConvertOverrides{std::nullopt, SlideFormat::Bmp, std::nullopt}));
  // What a build and a saved file take.
  EXPECT_EQ(document.ToShowFile().slides[1].convert, own(1));
  // A value out of range changes nothing, not even the fields that were right.
  for (ConvertChange wrong : {ConvertChange{std::pair{0, 600}, SlideFormat::Jpeg, {}, {}},
                              ConvertChange{{}, SlideFormat::Jpeg, 101, {}}}) {
    EXPECT_THROW(document.SetConvert({0, 1, 2}, wrong), std::invalid_argument);
    // This picture has no format of its own so far, so a Jpeg here would show that the good field
    // was stored before the bad one was refused.
    EXPECT_EQ(own(0).format, std::nullopt);
  }
}

// One picture's caption, or several set together or left as each has it,
// reach the show file, and one undo takes a change of them all back.
TEST_F(ShowDocumentFileTest, PicturesTakeTheirOwnCaptionsAndAnUndoTakesThemBack) {
  // Slides' own captions without the show's `caption` show texts, as the packer takes them.
  const std::string hand = "slides = [\"a.jpg\", { path = \"b.jpg\", caption = \"Pier\" }, \"c.jpg\"]\n";
  WriteFileBytes(dir_ + "own.toml", std::vector<uint8_t>(hand.begin(), hand.end()));
  ShowDocument document;
  document.Load(dir_ + "own.toml");
  EXPECT_EQ(document.Settings().caption, CaptionSource::kText);
  // Reads the captions from the show file made of the document, where a slide without one holds
  // nullopt and not an empty text.
  const auto captions = [&] {
    std::vector<std::optional<std::string>> own;
    for (const ShowFile::Slide& slide : document.ToShowFile().slides) own.push_back(slide.caption);
    return own;
  };
  ShowHistory history;
  ConvertChange fit;  // the captions left as each has them
  fit.fit = std::pair{800, 600};
  // The content is copied before the edit and handed to the history after it, as the state an undo
  // returns to. Taken later, it would already hold the change.
  ShowContent before = document.Content();
  EXPECT_EQ(document.SetConvert({0, 1}, fit), 2u);
  history.Changed(before);
  EXPECT_EQ(captions(), (std::vector<std::optional<std::string>>{std::nullopt, "Pier", std::nullopt}));

  ConvertChange dawn;
  dawn.caption = std::string("Dawn");
  before = document.Content();
  EXPECT_EQ(document.SetConvert({1, 2}, dawn), 2u);
  history.Changed(before);
  EXPECT_EQ(document.SetConvert({1, 2}, dawn), 0u);  // no change, so no undo step
  ConvertChange none;  // an empty text is no caption
  none.caption = std::string();
  before = document.Content();
  // The first picture has no caption to lose, so only the third counts.
  EXPECT_EQ(document.SetConvert({0, 2}, none), 1u);
  history.Changed(before);
  EXPECT_EQ(captions(), (std::vector<std::optional<std::string>>{std::nullopt, "Dawn", std::nullopt}));

  // Three steps are recorded: the size, Dawn, and the clearing. The first undo gives the third
  // picture its Dawn back; the second takes Dawn from both pictures at once, returning Pier to the
  // second and nothing to the third.
  ASSERT_TRUE(history.Undo(document));
  EXPECT_EQ(captions(), (std::vector<std::optional<std::string>>{std::nullopt, "Dawn", "Dawn"}));
  ASSERT_TRUE(history.Undo(document));
  EXPECT_EQ(captions(), (std::vector<std::optional<std::string>>{std::nullopt, "Pier", std::nullopt}));
  document.Save(dir_ + "own.toml");
  ShowDocument again;
  again.Load(dir_ + "own.toml");
  // What was saved is the state after the undos, so Pier and not Dawn is read back.
  EXPECT_EQ(again.Pictures()[1].caption, "Pier");

  // A clock, which needs smooth motion, and the other options reach the file too.
  DocumentSettings s = again.Settings();
  // The file names no motion, and the settings accept a clock, which they refuse in a classic
  // show: a show without that key is a smooth one.
  s.clock = ClockFace::kTime;
  s.pairs = true;
  again.SetSettings(s);
  EXPECT_EQ(again.ToShowFile().clock, ClockFace::kTime);
  EXPECT_EQ(again.ToShowFile().pairs, true);
}

}  // namespace
}  // namespace diascope
