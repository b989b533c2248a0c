/*
 * Turns a decoder's error text into one sentence for an author. A lower-case copy is searched for
 * known phrases; when none occurs, the first line of the text as it came is quoted in brackets
 * instead.
 */
#include "tools/lib/picture_problem.h"

#include <cctype>

namespace diascope {
namespace {

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, which a char above 0x7F can be, hence the cast.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string PictureProblem(const std::string& format, const std::string& library_text) {
  static const struct {
    const char* words;  // in the decoders' texts, lower case
    const char* meaning;
  } kMeanings[] = {
      {"contains no image", "holds no picture"},
      {"missing sos", "data ends before its picture begins; the file is cut short"},
      {"truncated", "data ends early; the file is cut short or damaged"},
      {"premature end", "data ends early; the file is cut short or damaged"},
      {"unexpected end", "data ends early; the file is cut short or damaged"},
      {"read error", "data ends early or is damaged"},
      {"unable to parse", "data ends early or is damaged"},
      {"can not read", "data ends early or is damaged"},
      {"not enough data", "data ends early; the file is cut short or damaged"},
      {"end of file", "data ends early; the file is cut short or damaged"},
      {"too large for its data", "declares more pixels than its data holds; the file is damaged"},
  };
  const std::string lower = Lower(library_text);
  // The first match wins, so the table's order decides for a text that holds two phrases.
  // "Premature end of data" with "PNG" gives "the PNG data ends early; the file is cut short or
  // damaged".
  for (const auto& known : kMeanings) {
    if (lower.find(known.words) != std::string::npos) return "the " + format + " " + known.meaning;
  }
  // Without a line break find gives npos and substr takes the whole text.
  std::string detail = library_text.substr(0, library_text.find('\n'));
  while (!detail.empty() && (detail.back() == '.' || detail.back() == ' ')) detail.pop_back();
  return "the " + format + " data cannot be read (" + detail + ")";
}

}  // namespace diascope
