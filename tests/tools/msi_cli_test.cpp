// `diascope-pack msi`: the package msitools build, read back with msiinfo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/platform/jpeg_test_encoder.h"
#include "tests/support/run_packer.h"
#include "tests/support/stand_in_player.h"
#include "tools/lib/file_bytes.h"

namespace diascope {
namespace {

using test::RunCommand;
using test::RunPacker;

class MsiCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the path and rely on TearDown to empty it.
    dir_ = ::testing::TempDir() + "msi-cli-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    WriteFileBytes(dir_ + "player.exe", test::StandInPlayer());
    WriteFileBytes(dir_ + "a.jpg", testing::EncodeTestJpeg(testing::JpegOptions{}));
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // A saver named `name` (UTF-8, stored in `code_page`).
  std::string PackSaver(const std::string& name, const std::string& code_page = "1252") {
    const std::string saver = dir_ + "saver.exe";
    // --force lets a later call replace the saver.exe of an earlier one. The name goes to the
    // shell in single quotes, so it may hold spaces but no single quote.
    const auto packed = RunPacker("-q --force -p " + dir_ + "player.exe -o " + saver + " --codepage " + code_page +
                                  " -n '" + name + "' " + dir_ + "a.jpg");
    EXPECT_EQ(packed.status, 0) << packed.output;
    return saver;
  }

  std::string Table(const std::string& msi, const std::string& table) {
    const auto listed = RunCommand("msiinfo export '" + msi + "' " + table);
    EXPECT_EQ(listed.status, 0) << listed.output;
    return listed.output;
  }

  // The value of a row of the Property table.
  std::string Property(const std::string& msi, const std::string& name) {
    const std::string table = Table(msi, "Property");
    // The newline before and the tab after make this match a whole key at the start of a row, not
    // the tail of a longer one.
    const size_t at = table.find("\n" + name + "\t");
    if (at == std::string::npos) return "(none)";
    // Skips the newline, the name and the tab: for ALLUSERS that is 8 + 2 = 10 characters. The
    // value then runs to the end of the row, whichever line ending the export uses.
    const size_t start = at + name.size() + 2;
    return table.substr(start, table.find_first_of("\r\n", start) - start);
  }

  std::string dir_;
};

TEST_F(MsiCliTest, InstallsTheSaverUnderItsNameInTheSystemFolderForTheMachine) {
  // Each name has letters its code page can store. The literal of the last one is split before the
  // d, which would otherwise be read as one more hex digit of \xB3.
  const struct {
    const char* name;  // UTF-8
    const char* code_page;
  } kCases[] = {{"Caf\xC3\xA9 \xC3\x86gir Show", "1252"},
                {"\xE8\xA1\xA8\xE7\xA4\xBA Show", "932"},
                {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "1250"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string saver = PackSaver(c.name, c.code_page);
    const std::string msi = dir_ + "out.msi";
    const auto built = RunPacker(std::string("msi ") + saver + " -o " + msi + " --codepage " + c.code_page);
    ASSERT_EQ(built.status, 0) << built.output;

    // A short name before the long one, as Windows Installer wants them.
    const std::string files = Table(msi, "File");
    // The match is 7 characters long (tab, Saver, tab), so this is the start of the next column,
    // which holds the file name.
    const size_t short_name = files.find("\tSaver\t") + 7;
    // Eight hex digits, .SCR and the bar make 13 characters; what follows them up to the next tab
    // is the long name.
    EXPECT_TRUE(std::regex_match(files.substr(short_name, 13), std::regex("[0-9A-F]{8}\\.SCR\\|"))) << files;
    EXPECT_EQ(files.substr(short_name + 13, files.find('\t', short_name) - short_name - 13),
              std::string(c.name) + ".scr") << files;
    EXPECT_EQ(Property(msi, "ProductName"), c.name);
    EXPECT_EQ(Property(msi, "ALLUSERS"), "1");
    EXPECT_NE(Table(msi, "Component").find("\tSystem64Folder\t256\t"), std::string::npos) << Table(msi, "Component");
    EXPECT_NE(RunCommand("msiinfo suminfo '" + msi + "'").output.find("Template: x64;"), std::string::npos);

    // The cabinet holds the saver byte for byte.
    const std::string extracted = dir_ + "extracted/";
    // The folder is cleared first because every case extracts into it: a file from the case before
    // would still be listed, and might be the one compared below.
    ASSERT_EQ(RunCommand("rm -rf '" + extracted + "' && msiextract -C '" + extracted + "' '" + msi + "'").status, 0);
    const auto found = RunCommand("find '" + extracted + "' -type f");
    ASSERT_NE(found.output.find(std::string(c.name) + ".scr"), std::string::npos) << found.output;
    EXPECT_EQ(ReadFileBytes(found.output.substr(0, found.output.find('\n'))), ReadFileBytes(saver));
  }
}

TEST_F(MsiCliTest, EveryPackageOfASaverUpgradesTheOneBefore) {
  const std::string saver = PackSaver("Harbour");
  ASSERT_EQ(RunPacker("msi " + saver + " -o " + dir_ + "one.msi").status, 0);
  ASSERT_EQ(RunPacker("msi " + saver + " -o " + dir_ + "two.msi --msi-version 2.0.1").status, 0);
  const std::string one = dir_ + "one.msi", two = dir_ + "two.msi";
  // Windows Installer relates packages by UpgradeCode and tells products apart by ProductCode, so
  // two packages of one saver must share the first and differ in the second.
  EXPECT_EQ(Property(one, "UpgradeCode"), Property(two, "UpgradeCode"));
  EXPECT_NE(Property(one, "ProductCode"), Property(two, "ProductCode"));
  EXPECT_EQ(Property(two, "ProductVersion"), "2.0.1");
  // rfind from position 0 can only match at the start, so this asks that the version used when
  // none is given begins with 1.
  EXPECT_EQ(Property(one, "ProductVersion").rfind("1.", 0), 0u) << Property(one, "ProductVersion");
  // Any version at all is found and removed before the files go in.
  const std::string upgrade = Table(two, "Upgrade");
  // The two empty columns are the highest version and the language, so neither limits what is
  // found.
  EXPECT_NE(upgrade.find(Property(two, "UpgradeCode") + "\t0.0.0\t\t\t256\t"), std::string::npos) << upgrade;
  EXPECT_NE(Table(two, "InstallExecuteSequence").find("RemoveExistingProducts"), std::string::npos);
  // Another name is another product.
  PackSaver("Lighthouse");
  // The path is unchanged, but PackSaver has just put the Lighthouse saver there.
  ASSERT_EQ(RunPacker("msi " + saver + " -o " + dir_ + "three.msi").status, 0);
  EXPECT_NE(Property(dir_ + "three.msi", "UpgradeCode"), Property(one, "UpgradeCode"));
}

TEST_F(MsiCliTest, RefusesWhatCannotBeAPackageAndWritesNothing) {
  const std::string named = PackSaver("Show");
  // The copy keeps the saver named Show for the cases below, since the SSaver case overwrites
  // saver.exe.
  ASSERT_EQ(std::system(("cp " + named + " " + dir_ + "named.exe").c_str()), 0);
  WriteFileBytes(dir_ + "notes.txt", {'n'});
  const std::string saver = dir_ + "named.exe";
  const struct {
    std::string saver_name;  // packed afresh when not empty
    std::string arguments;
    // 2 where the name, the options or the output are refused, 1 where the input file is missing
    // or is no saver.
    int status;
    const char* message;
  } kCases[] = {
      {"SSaver", "msi " + dir_ + "saver.exe -o " + dir_ + "x.msi", 2, "Name cannot begin with the letters \"SS\"."},
      {"", "msi " + saver + " -o " + saver, 2, "is the saver itself"},
      {"", "msi " + saver + " -o " + dir_ + "notes.txt", 2, "give --force"},
      {"", "msi " + saver + " -o " + dir_, 2, "is a folder"},
      {"", "msi " + saver + " -o " + dir_ + "x.msi --msi-version 1.2", 2, "--msi-version: expected X.Y.Z"},
      {"", "msi " + dir_ + "a.jpg -o " + dir_ + "x.msi", 1, "a.jpg: not a screen saver made by diascope-pack"},
      {"", "msi " + dir_ + "gone.exe -o " + dir_ + "x.msi", 1, "no such file"},
  };
  for (const auto& c : kCases) {
    if (!c.saver_name.empty()) PackSaver(c.saver_name);
    const auto result = RunPacker(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n" << result.output;
    // Needs x.msi to be absent, so the builds that do create it come after the loop.
    EXPECT_NE(RunCommand("test -e " + dir_ + "x.msi").status, 0) << c.arguments;
  }
  EXPECT_EQ(ReadFileBytes(dir_ + "notes.txt"), std::vector<uint8_t>{'n'});
  // A package is replaced by the next one; --force replaces any file.
  ASSERT_EQ(RunPacker("msi " + saver + " -o " + dir_ + "x.msi").status, 0);
  EXPECT_EQ(RunPacker("msi " + saver + " -o " + dir_ + "x.msi").status, 0);
  EXPECT_EQ(RunPacker("msi " + saver + " --force -o " + dir_ + "notes.txt").status, 0);
}

TEST_F(MsiCliTest, ShowFilesMsiTableBuildsThePackageWithTheSaver) {
  const auto write = [&](const std::string& text) {
    WriteFileBytes(dir_ + "show.toml", std::vector<uint8_t>(text.begin(), text.end()));
    return RunPacker("-q -p " + dir_ + "player.exe " + dir_ + "show.toml");
  };
  const std::string show = "slides = [\"a.jpg\"]\noutput = \"Harbour.exe\"\ncodepage = 1250\n";
  const auto built = write("name = \"\xC5\x81\xC3\xB3" "d\xC5\xBA\"\n" + show + "[msi]\nversion = \"3.2.1\"\n");
  ASSERT_EQ(built.status, 0) << built.output;
  // With no output key in [msi], the package takes the saver's path with its extension changed:
  // Harbour.exe gives Harbour.msi.
  const std::string msi = dir_ + "Harbour.msi";
  EXPECT_EQ(Property(msi, "ProductVersion"), "3.2.1");
  EXPECT_EQ(Property(msi, "ProductName"), "\xC5\x81\xC3\xB3" "d\xC5\xBA");
  // Both results are removed so that a Harbour.exe found in the loop below could only come from a
  // run that should have been refused.
  ASSERT_EQ(std::remove((dir_ + "Harbour.exe").c_str()), 0);
  ASSERT_EQ(std::remove(msi.c_str()), 0);

  // Mistakes are found before any picture is converted, and nothing is written.
  const struct {
    std::string text;
    const char* message;
  } kCases[] = {
      {"name = \"ssaver\"\n" + show + "[msi]\n", "Name cannot begin with the letters \"SS\"."},
      {show + "[msi]\n", "Name cannot be blank."},
      {"name = \"Show\"\n" + show + "[msi]\nversion = \"1.2\"\n", "show.toml:6:1: version: expected X.Y.Z"},
      {"name = \"Show\"\n" + show + "[msi]\nouptut = \"x.msi\"\n", "did you mean 'output'?"},
      {"name = \"Show\"\n" + show + "[msi]\noutput = \"a.jpg\"\n", "is also an input"},
      {"name = \"Show\"\n" + show + "[msi]\noutput = \"Harbour.exe\"\n", "is the saver itself"},
      {"name = \"Show\"\n" + show + "msi = 3\n", "msi: expected a table"},
  };
  for (const auto& c : kCases) {
    const auto result = write(c.text);
    EXPECT_EQ(result.status, 2) << c.text << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.text << "\n" << result.output;
    EXPECT_NE(RunCommand("test -e " + dir_ + "Harbour.exe").status, 0) << c.text;
  }
}

}  // namespace
}  // namespace diascope
