// The Windows code pages the player's text is stored in.
#include <gtest/gtest.h>

#include <string>

#include "tools/lib/code_page.h"
#include "tools/lib/pack_options.h"

namespace diascope {
namespace {

TEST(CodePage, EveryAcceptedCodePageKeepsTheTextWhole) {
  for (const int code_page : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(code_page);
    EXPECT_EQ(ParseCodePage(std::to_string(code_page)), code_page);
    const std::string stored = Utf8ToCodePage("Hanoi", code_page, "the name");
    EXPECT_EQ(stored, "Hanoi");
    EXPECT_EQ(FromCodePage(stored, code_page), "Hanoi");
  }
  for (const char* refused : {"0", "437", "873", "1249", "1259", "65001", "1252x", ""}) {
    EXPECT_EQ(ParseCodePage(refused), std::nullopt) << refused;
  }
}

// Code page 1258 writes some Vietnamese letters as a letter and an accent
// after it, and reads them back as one.
TEST(CodePage, VietnameseLettersAndAccentsComeBackAsWritten) {
  const std::string hanoi = "H\xC3\xA0 N\xE1\xBB\x99i";  // "Hà Nội"
  const std::string stored = Utf8ToCodePage(hanoi, 1258, "the name");
  EXPECT_EQ(stored, "H\xE0 N\xF4\xF2i");
  EXPECT_EQ(FromCodePage(stored, 1258), hanoi);
  // A byte the code page leaves undefined keeps its place after the letter.
  EXPECT_EQ(FromCodePage("Ha\x81", 1258), "Ha?");
}

}  // namespace
}  // namespace diascope
