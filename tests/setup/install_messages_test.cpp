/*
 * Checks the texts the installer shows after copying or removing a screen saver, and how a system
 * error code picks among them. Codes with a cause of their own get a text about it, and the other
 * codes tested get a general one that quotes the number. A folder passed as second argument turns
 * a text into its per-user form, which names that folder instead of the Windows one.
 */
#include "setup/install_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace diascope {
namespace {

// The whole text is compared, so the line breaks, the leading blank before "Start" and the two
// blanks before "Click:" count as well.
TEST(InstallTexts, QuestionAndPlainNoteByteForByte) {
  EXPECT_EQ(InstallQuestionText("My Show"),
            "My Show has been installed. To select this or any\n"
            "other screen saver, use the Display Control Panel.  Click:\n"
            " Start | Settings | Control Panel | Display | Screen Saver\n\n"
            "Open the Display Control Panel now?");
  EXPECT_EQ(InstallDoneText("My Show"),
            "My Show has been installed. You can now select\n"
            "this screen saver from the Control Panel.  Click:\n"
            " Start | Settings | Control Panel | Display | Screen Saver");
}

TEST(CopyFailureText, OnlyAnExistingTargetSaysTheNameExists) {
  const std::string exists = "A screen saver by that name already exists.";
  EXPECT_EQ(CopyFailureText(80), exists);   // ERROR_FILE_EXISTS
  EXPECT_EQ(CopyFailureText(183), exists);  // ERROR_ALREADY_EXISTS
  // Windows reports missing rights in several ways: access denied (5), elevation required (740)
  // and privilege not held (1314). All three must lead to the same advice.
  for (uint32_t rights : {5u, 740u, 1314u}) {
    EXPECT_NE(CopyFailureText(rights).find("Run the installer as an administrator."),
              std::string::npos)
        << rights;
  }
  for (uint32_t full : {39u, 112u}) {
    EXPECT_NE(CopyFailureText(full).find("not enough free disk space"), std::string::npos) << full;
  }
  // Code 3 gets the general text here, while DeleteFailureText takes the same code as a missing
  // file.
  EXPECT_EQ(CopyFailureText(3),
            "The screen saver could not be copied to the Windows folder (system error 3).");
  for (uint32_t other : {0u, 3u, 5u, 32u, 112u}) EXPECT_NE(CopyFailureText(other), exists) << other;
}

TEST(DeleteFailureText, OnlyAMissingFileSaysNotFound) {
  const std::string missing = "Screen saver not found.";
  EXPECT_EQ(DeleteFailureText(2), missing);  // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(DeleteFailureText(3), missing);  // ERROR_PATH_NOT_FOUND
  // The search minds case: this text has "run" in mid-sentence where the copy text begins a
  // sentence with "Run".
  EXPECT_NE(DeleteFailureText(5).find("run the installer as an administrator"), std::string::npos);
  EXPECT_EQ(DeleteFailureText(32), "The screen saver is in use.\nClose it and try again.");
  EXPECT_EQ(DeleteFailureText(1117), "The screen saver could not be removed (system error 1117).");
}

TEST(PerUserTexts, NameTheAccountsFolderNeverTheWindowsOne) {
  const std::string folder = "C:\\Users\\Ann\\AppData\\Local\\Diascope\\Screen Savers";
  // Neither phrase may appear in a per-user text, as the copy goes to the account's own folder.
  const std::string elsewhere[] = {"Windows folder", "administrator"};
  std::vector<std::string> texts;
  for (uint32_t code : {80u, 183u, 5u, 740u, 3u}) texts.push_back(CopyFailureText(code, folder));
  for (uint32_t code : {5u, 740u, 1117u}) texts.push_back(DeleteFailureText(code, folder));
  for (const std::string& text : texts) {
    // The line break in front is part of the search, so the folder has to start a line of its own.
    EXPECT_NE(text.find("\n" + folder), std::string::npos) << text;
    for (const std::string& wrong : elsewhere) EXPECT_EQ(text.find(wrong), std::string::npos) << text;
  }
  // Position 0 means that the text opens with the same sentence as the form without a folder.
  EXPECT_EQ(CopyFailureText(80, folder).find("A screen saver by that name already exists"), 0u);
  EXPECT_EQ(RemovedText(folder), "Screen saver removed from the folder\n" + folder);
  EXPECT_EQ(RemovedText(), "Screen saver removed.");
  const std::string question = PerUserQuestionText("My Show", folder);
  EXPECT_NE(question.find("Install My Show for this account only"), std::string::npos) << question;
  EXPECT_NE(question.find("\n" + folder + "?"), std::string::npos) << question;
  // A missing file is no folder's fault: the same text wherever it was looked for.
  EXPECT_EQ(DeleteFailureText(2, folder), "Screen saver not found.");
}

}  // namespace
}  // namespace diascope
