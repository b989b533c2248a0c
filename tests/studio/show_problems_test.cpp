/*
 * Checks the list of problems ShowProblems draws up from a ShowDocument and the TypedSettings
 * beside it, down to the exact wording and order. Most cases sit in one table: each starts from a
 * show with nothing wrong, spoils something, and names the errors and warnings expected. HasError
 * is checked on the same lists. Settings that the cases take from a show file are tested by
 * writing a temporary file and loading it.
 */
#include "studio/show_problems.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/file_bytes.h"

namespace diascope {
namespace {

using Listed = std::vector<std::pair<bool, std::string>>;  // error, text

// Leaves out the picture field, which has a test of its own, so that the table can compare plain
// pairs and gtest can print them.
Listed ListOf(const std::vector<ShowProblem>& problems) {
  Listed listed;
  for (const ShowProblem& p : problems) listed.emplace_back(p.error, p.text);
  return listed;
}

// The problem comes first here as most cases set only that, but PictureFacts takes the warning
// before the problem, so the two swap places on the way in. Both are strings, and the compiler
// would not notice a mix-up.
PictureFacts Looked(std::string problem = "", std::string warning = "") {
  return PictureFacts{640, 480, "JPEG", std::move(warning), std::move(problem), ""};
}

// A named show of two pictures looked at and found fine.
ShowDocument Fine() {
  // Both pictures need facts with an empty problem and warning, and the show needs a name, or
  // every case built on this would list something extra.
  ShowDocument document;
  document.Add({"C:\\p\\a.jpg", "C:\\p\\b.jpg"});
  DocumentSettings s = document.Settings();
  s.name = "Harbour";
  document.SetSettings(s);
  document.SetFacts(0, Looked());
  document.SetFacts(1, Looked());
  return document;
}

void Name(ShowDocument& document, const std::string& name) {
  // Changes a copy of the whole settings and sets it back, so the other settings keep their
  // values.
  DocumentSettings s = document.Settings();
  s.name = name;
  document.SetSettings(s);
}

// Sets the caption source for the whole show but the own caption for one row only. The row counts
// from 0, while messages count slides from 1: row 1 is reported as "slide 2".
void Captions(ShowDocument& document, CaptionSource source, size_t row = 1, std::string own = "") {
  DocumentSettings s = document.Settings();
  s.caption = source;
  document.SetSettings(s);
  ConvertChange change;
  change.caption = own;
  document.SetConvert({row}, change);
}

TEST(ShowProblems, EveryProblemOfTheShowIsListedAtOnce) {
  // Static, so that lambdas with an empty capture list can use it too.
  static constexpr char kNotAPictureHere[] = "not a picture this packer reads";
  // The make function may change the document, the typed settings or both. An empty expected list
  // means that nothing at all may be reported, warnings included.
  const struct {
    const char* what;
    std::function<void(ShowDocument&, TypedSettings&)> make;
    Listed expected;
  } shows[] = {
      {"nothing wrong", [](ShowDocument&, TypedSettings& t) { t.fit = "1920x1080"; t.key = "F12"; }, {}},
      {"no fit typed is none", [](ShowDocument&, TypedSettings& t) { t.fit = ""; }, {}},
      {"three missing and a non-picture, in show order",
       [&](ShowDocument& d, TypedSettings&) {
         // The new pictures become rows 2 to 4 behind a and b. Row 1 keeps its good facts, so b is
         // missing from the expected list, and the rest come in row order.
         d.Add({"C:\\p\\c.jpg", "C:\\p\\notes.jpg", "C:\\p\\e.jpg"});
         d.SetFacts(0, Looked("no such file"));
         d.SetFacts(2, Looked("no such file"));
         d.SetFacts(3, Looked(kNotAPictureHere));
         d.SetFacts(4, Looked("no such file"));
       },
       {{true, "C:\\p\\a.jpg: no such file"},
        {true, "C:\\p\\c.jpg: no such file"},
        {true, std::string("C:\\p\\notes.jpg: ") + kNotAPictureHere},
        {true, "C:\\p\\e.jpg: no such file"}}},
      {"pictures not looked at yet say nothing", [](ShowDocument& d, TypedSettings&) { d.Add({"C:\\p\\new.jpg"}); },
       {}},
      {"a damaged tail is a warning",
       [](ShowDocument& d, TypedSettings&) { d.SetFacts(1, Looked("", "damaged: the data ends early")); },
       {{false, "C:\\p\\b.jpg: damaged: the data ends early"}}},
      {"the installer's rule", [](ShowDocument& d, TypedSettings&) { Name(d, "a.b/c"); },
       {{true, "The installer refuses the name \"a.b/c\": Name cannot contain a \"/\"."}}},
      {"no name", [](ShowDocument& d, TypedSettings&) { Name(d, "  "); },
       {{true, "The saver has no name yet: type the name its installer offers."}}},
      {"a name its code page cannot hold", [](ShowDocument& d, TypedSettings&) { Name(d, "\xCE\x9B\xCE\xB9"); },
       {{true, "The saver's name: code page 1252 has no \"\xCE\x9B\" (U+039B) and \"\xCE\xB9\" (U+03B9); the player "
               "shows text in one Windows code page (--codepage 874, 932, 936, 949, 950 or 1250 to 1258)"}}},
      {"a fit that does not parse", [](ShowDocument&, TypedSettings& t) { t.fit = "huge"; },
       {{true, "The fit size \"huge\" is not WIDTHxHEIGHT, such as 1920x1080."}}},
      {"a key the saver does not know", [](ShowDocument&, TypedSettings& t) { t.key = "F99"; },
       {{true, "The web-jump key \"F99\" is not one the saver knows (F1 to F24, a letter, a digit or a number)."}}},
      {"a title that is no picture",
       [](ShowDocument& d, TypedSettings& t) {
         // The path is part of the document's settings, but what is wrong with the picture arrives
         // through TypedSettings; the message joins the two.
         DocumentSettings s = d.Settings();
         s.title = "C:\\p\\title.txt";
         d.SetSettings(s);
         t.title_problem = kNotAPictureHere;
       },
       {{true, std::string("The title picture C:\\p\\title.txt: ") + kNotAPictureHere}}},
      {"more than a saver holds",
       [](ShowDocument& d, TypedSettings&) {
         // 99 more on top of the two in the show make 101, one over the limit. None of them has
         // facts, so the count is the only thing reported.
         std::vector<std::string> more;
         for (int i = 0; i < 99; ++i) more.push_back("C:\\p\\more" + std::to_string(i) + ".jpg");
         d.Add(more);
       },
       {{true, "The show has 101 pictures; a saver holds at most 100: remove 1 of them."}}},
      {"an own caption its code page cannot hold stops the build",
       [](ShowDocument& d, TypedSettings&) { Captions(d, CaptionSource::kText, 1, "Pier \xCE\x9B"); },
       {{true, "the caption of slide 2 (C:\\p\\b.jpg): code page 1252 has no \"\xCE\x9B\" (U+039B); the player "
               "shows text in one Windows code page (--codepage 874, 932, 936, 949, 950 or 1250 to 1258)"}}},
      {"a caption too long to show whole is a warning",
       [](ShowDocument& d, TypedSettings&) { Captions(d, CaptionSource::kText, 0, std::string(61, 'x')); },
       {{false, "slide 1 (C:\\p\\a.jpg): its caption \"" + std::string(61, 'x') +
                    "\" is 61 characters long; a screen shows about 60 whole, and cuts a longer one short with "
                    "\"...\""}}},
      {"own captions say nothing while the show's captions are dates",
       [](ShowDocument& d, TypedSettings&) { Captions(d, CaptionSource::kDate, 0, "Pier \xCE\x9B"); }, {}},
      {"a file name its code page cannot hold shows ?",
       [](ShowDocument& d, TypedSettings&) {
         // Becomes row 2, hence "slide 3". The bytes CE 9B are U+039B in UTF-8, which code page
         // 1252 lacks. In a file name this is only a warning, whereas the same character in an own
         // caption is an error.
         d.Add({"C:\\p\\\xCE\x9B.jpg"});
         Captions(d, CaptionSource::kName);
       },
       {{false, "slide 3 (C:\\p\\\xCE\x9B.jpg): code page 1252 cannot hold every character of its name; its "
                "caption shows ? for them"}}},
      {"settings before pictures",
       [](ShowDocument& d, TypedSettings& t) {
         // The picture is spoiled first on purpose: the list must follow its own order, name, fit
         // and then pictures, and not the order in which things went wrong.
         d.SetFacts(0, Looked("no such file"));
         t.fit = "x";
         Name(d, "");
       },
       {{true, "The saver has no name yet: type the name its installer offers."},
        {true, "The fit size \"x\" is not WIDTHxHEIGHT, such as 1920x1080."},
        {true, "C:\\p\\a.jpg: no such file"}}},
  };
  for (const auto& show : shows) {
    // A fresh show and fresh typed settings for each case, so nothing spoiled by one carries over
    // to the next.
    ShowDocument document = Fine();
    TypedSettings typed;
    show.make(document, typed);
    const std::vector<ShowProblem> problems = ShowProblems(document, typed);
    EXPECT_EQ(ListOf(problems), show.expected) << show.what;
    bool error = false;
    // Works out the expected answer from the case itself: one error among the entries is enough,
    // while a list of warnings alone, or an empty one, must give false.
    for (const auto& [is_error, text] : show.expected) error |= is_error;
    EXPECT_EQ(HasError(problems), error) << show.what;
  }
}

TEST(ShowProblems, AProblemOfAPictureNamesIt) {
  ShowDocument document = Fine();
  document.SetFacts(1, Looked("no such file"));
  const std::vector<ShowProblem> problems = ShowProblems(document, TypedSettings{});
  ASSERT_EQ(problems.size(), 1u);
  // The path stands in a field of its own, so a caller can find the picture without taking the
  // message apart.
  EXPECT_EQ(problems[0].picture, "C:\\p\\b.jpg");
}

// The show a show file of this text opens as.
ShowDocument Opened(const std::string& text) {
  // The process number keeps test processes that run at the same time from overwriting each
  // other's file. Within one process the name is reused, which works because the file is removed
  // before the function returns.
  const std::string path = ::testing::TempDir() + "problems-" + std::to_string(::getpid()) + ".toml";
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  ShowDocument document;
  document.Load(path);
  std::remove(path.c_str());
  return document;
}

// A show file that allows more than a saver shows makes the excess a warning.
TEST(ShowProblems, ExtraPicturesAllowedByTheShowFileAreAWarning) {
  std::string text = "name = \"Harbour\"\nallow_extra = true\nslides = [";
  // Leaves a comma after the last entry, which TOML permits in an array. The 102 names differ, so
  // no picture is listed twice.
  for (int i = 0; i < 102; ++i) text += "\"p" + std::to_string(i) + ".jpg\", ";
  text += "]\n";
  const ShowDocument document = Opened(text);
  // Without allow_extra an excess is an error that asks for pictures to be removed, as in the
  // table's case of 101. Here the build may go on with the first 100.
  EXPECT_EQ(ListOf(ShowProblems(document, TypedSettings{})),
            (Listed{{false, "The show has 102 pictures; the saver shows only the first 100."}}));
}

// The packer refuses a clock in a classic show, which only a file can ask for.
TEST(ShowProblems, AClockInAClassicShowStopsTheBuild) {
  // The slide has not been looked at after loading, so it adds no entry and the clock's error
  // stands alone.
  const ShowDocument document = Opened("name = \"Harbour\"\nmotion = \"classic\"\nclock = \"time\"\nslides = [\"a.jpg\"]\n");
  EXPECT_EQ(ListOf(ShowProblems(document, TypedSettings{})),
            (Listed{{true, "A clock needs smooth motion: choose Smooth motion, or no clock."}}));
}

}  // namespace
}  // namespace diascope
