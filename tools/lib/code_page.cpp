/*
 * Cuts UTF-8 text into checked characters and stores them in a Windows ANSI code page.
 * Utf8ToCodePage validates the whole text first, then passes the bytes of each character to the
 * platform's EncodeCharacter and gathers those without a code, so that one error can name them
 * all. Nothing is returned unless every character was stored. Decoding goes straight to the
 * platform's side.
 */
#include "tools/lib/code_page.h"

#include <cstdio>
#include <vector>

#include "tools/lib/usage_error.h"

namespace diascope {

const char kAnsiCodePages[] = "874, 932, 936, 949, 950 or 1250 to 1258";

LeadBytes LeadBytesOf(int code_page) {
  LeadBytes lead;
  auto mark = [&lead](int first, int last) {
    for (int byte = first; byte <= last; ++byte) lead.set(size_t(byte));
  };
  switch (code_page) {
    case 932:  // Shift JIS
      mark(0x81, 0x9F);
      mark(0xE0, 0xFC);
      break;
    case 936: case 949: case 950:
      mark(0x81, 0xFE);
      break;
    default:
      break;
  }
  return lead;
}

bool IsAnsiCodePage(int code_page) {
  switch (code_page) {
    case 874: case 932: case 936: case 949: case 950:
      return true;
    default:
      return code_page >= 1250 && code_page <= 1258;
  }
}

namespace {

// The UTF-8 text cut into characters, each with its code point; nothing when
// it is not UTF-8.
struct Character {
  std::string bytes;
  uint32_t code_point;
};

std::optional<std::vector<Character>> Characters(const std::string& text) {
  std::vector<Character> characters;
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = uint8_t(text[i]);
    // The leading one bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so
    // three. A continuation byte in this place, such as 0x80, fits no pattern and gets 0.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The mask keeps the lead's own bits of the code point: for C3 A9, 0xC3 & 0x1F is 3, and 3 <<
    // 6 | 0x29 makes U+00E9.
    uint32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const uint8_t next = uint8_t(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code_point = code_point << 6 | (next & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length: C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < kLeast[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
      return std::nullopt;
    }
    characters.push_back({text.substr(i, length), code_point});
    i += length;
  }
  return characters;
}

}  // namespace

bool IsUtf8(const std::string& text) { return Characters(text).has_value(); }

std::string Utf8ToCodePage(const std::string& text, int code_page, const std::string& what) {
  const auto characters = Characters(text);
  if (!characters) throw UsageError(what + ": the text is not UTF-8");
  std::string stored;
  std::vector<std::string> missing;
  for (const Character& character : *characters) {
    if (auto encoded = code_page_side::EncodeCharacter(character.bytes, code_page)) {
      stored += *encoded;
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(character.code_point));
    const std::string named = "\"" + character.bytes + "\" (" + code + ")";
    bool seen = false;
    // A character that occurs several times in the text is named once.
    for (const std::string& m : missing) seen = seen || m == named;
    if (!seen) missing.push_back(named);
  }
  if (missing.empty()) return stored;
  std::string list;
  for (size_t i = 0; i < missing.size(); ++i) {
    // Two entries read "a and b", three "a, b and c".
    list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  }
  throw UsageError(what + ": code page " + std::to_string(code_page) + " has no " + list +
                   "; the player shows text in one Windows code page (--codepage " + kAnsiCodePages + ")");
}

std::string FromCodePage(const std::string& stored, int code_page) {
  return code_page_side::DecodeToUtf8(stored, code_page);
}

}  // namespace diascope
