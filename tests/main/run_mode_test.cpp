/*
 * Checks how a program path and a command line become a run mode, a parented flag and a window
 * number, and which load profile each mode gets. One table holds the command lines, and a single
 * parameterised test runs ChooseRunMode over its rows, comparing all three results. A separate
 * test covers ProfileFor. The rows record odd cases as expected behaviour, so a changed parser
 * shows up as the exact line it now reads differently.
 */
#include "main/run_mode.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

// An empty optional, expected where a switch has a letter that isn't recognised; a line without a
// switch gives Configuration instead.
constexpr auto kNone = std::optional<RunMode>();

struct ModeCase {
  // Passed apart from the command line because the installer is chosen by this alone: "Show.ExE"
  // with "x /p 12" is still the installer, not a preview.
  const char* path;
  const char* command_line;
  std::optional<RunMode> mode;
  // True for a dialog or preview started by a switch, even when no number could be read: "/p 12ab"
  // is parented with number 0, while a bare line is Configuration without a parent.
  bool parented;
  // 0 when the number is absent or refused. The largest accepted is 2147483647; 2147483648 already
  // gives 0.
  uint32_t window_number;
};

const char kScr[] = "C:\\WINDOWS\\SLIDES.SCR";

// In an unquoted path the first blank counts, wherever it falls: "C:\My Savers\Show.scr /s" is
// read at "Savers" and gives Configuration, while "C:\My -s Savers\Show.scr" gives FullScreen.
// Only the first letter of a switch matters, so "/save" equals "/s".
const ModeCase kCases[] = {
    // The installer: the last "." of the path, whatever the arguments.
    {"C:\\dist\\Show.exe", "C:\\dist\\Show.exe /s", RunMode::Installer, false, 0},
    {"C:\\dist\\Show.ExE", "x /p 12", RunMode::Installer, false, 0},
    {"C:\\dist\\Show.exe.scr", "C:\\dist\\Show.exe.scr /s", RunMode::FullScreen, false, 0},
    {"C:\\dist\\saver", "saver /s", RunMode::FullScreen, false, 0},
    {"C:\\old.exe\\saver", "saver /s", RunMode::FullScreen, false, 0},
    {"C:\\old.dir\\saver", "saver", RunMode::Configuration, false, 0},
    {"C:\\dist\\Show.exe ", "x", RunMode::Configuration, false, 0},  // ".exe " is not all of it
    {"C:\\dist\\Show.\xC9XE", "x", RunMode::Configuration, false, 0},  // only a..z fold
    // No switch: the Configuration dialog without a parent.
    {kScr, "C:\\WINDOWS\\SLIDES.SCR", RunMode::Configuration, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR ", RunMode::Configuration, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR s", RunMode::Configuration, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /", RunMode::Configuration, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR   -", RunMode::Configuration, false, 0},
    // Full screen.
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /s", RunMode::FullScreen, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /S", RunMode::FullScreen, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR -s", RunMode::FullScreen, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR \t/save", RunMode::FullScreen, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR - s", kNone, false, 0},
    // Configuration with a window number in every accepted spelling.
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /c:1234", RunMode::Configuration, true, 1234},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /c 1234", RunMode::Configuration, true, 1234},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /c::1234", RunMode::Configuration, true, 1234},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /c: 1234", RunMode::Configuration, true, 1234},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /C", RunMode::Configuration, true, 0},
    // Preview: the number must be the whole rest of the line.
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p 1234", RunMode::Preview, true, 1234},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /l 77", RunMode::Preview, true, 77},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p 1234 ", RunMode::Preview, true, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p 12ab", RunMode::Preview, true, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p", RunMode::Preview, true, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p 2147483647", RunMode::Preview, true, 2147483647u},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p 2147483648", RunMode::Preview, true, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p 99999999999999999999", RunMode::Preview, true, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /p x12", RunMode::Preview, true, 0},
    // Change password.
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /a 42", RunMode::ChangePassword, true, 42},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR -A", RunMode::ChangePassword, true, 0},
    // Unrecognised letters end the run.
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /x", kNone, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /1", kNone, false, 0},
    {kScr, "C:\\WINDOWS\\SLIDES.SCR /\xE9", kNone, false, 0},
    // Quoted paths: the search for the blank starts at the closing quote.
    {"C:\\My Savers\\Show.scr", "\"C:\\My Savers\\Show.scr\" /s", RunMode::FullScreen, false, 0},
    {"C:\\My Savers\\Show.scr", "\"C:\\My Savers\\Show.scr\"/s", RunMode::Configuration, false, 0},
    {"C:\\My Savers\\Show.scr", "C:\\My Savers\\Show.scr /s", RunMode::Configuration, false, 0},
    {"C:\\My Savers\\Show.scr", "\"C:\\My Savers\\Show.scr /s", RunMode::Configuration, false, 0},
    {"C:\\My Savers\\Show.scr", "C:\\My -s Savers\\Show.scr", RunMode::FullScreen, false, 0},
    {kScr, "", RunMode::Configuration, false, 0},
};

class RunModeTable : public testing::TestWithParam<ModeCase> {};

TEST_P(RunModeTable, ChoosesModeParentAndNumber) {
  const ModeCase& c = GetParam();
  const RunModeChoice choice = ChooseRunMode(c.path, c.command_line);
  // Both sides are optionals, so a row with kNone passes only when no mode was chosen.
  EXPECT_EQ(choice.mode, c.mode);
  EXPECT_EQ(choice.parented, c.parented);
  EXPECT_EQ(choice.window_number, c.window_number);
}

// Makes one test of each row, so a failing row doesn't hide those after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, RunModeTable, testing::ValuesIn(kCases));

// Five modes share three profiles: both dialogs load alike, and the preview loads what the full
// screen show does.
TEST(RunModeProfiles, EachModeLoadsItsShare) {
  EXPECT_EQ(ProfileFor(RunMode::Installer), LoadProfile::InstallerProfile);
  EXPECT_EQ(ProfileFor(RunMode::Configuration), LoadProfile::DialogProfile);
  EXPECT_EQ(ProfileFor(RunMode::ChangePassword), LoadProfile::DialogProfile);
  EXPECT_EQ(ProfileFor(RunMode::Preview), LoadProfile::SlideShowProfile);
  EXPECT_EQ(ProfileFor(RunMode::FullScreen), LoadProfile::SlideShowProfile);
}

}  // namespace
}  // namespace diascope
