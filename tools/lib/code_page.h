#pragma once
// Text for the player, which reads its name and web address as 8-bit Windows
// ANSI text in the code page of the system it runs on.
#include <optional>
#include <string>

#include "setup/saver_name.h"

namespace diascope {

constexpr int kDefaultCodePage = 1252;
// For messages and --help.
extern const char kAnsiCodePages[];

// The Windows ANSI code pages: 874, 932, 936, 949, 950, 1250..1258.
bool IsAnsiCodePage(int code_page);

// The bytes that start a two-byte character in `code_page`, as the installer
// on a system of that code page reads its name; none for single-byte ones.
LeadBytes LeadBytesOf(int code_page);

// UTF-8 text (a show file's, the packer's command line, the studio's boxes)
// in `code_page`. Throws UsageError starting with `what` and naming every
// character the code page cannot hold.
std::string Utf8ToCodePage(const std::string& text, int code_page, const std::string& what);

// Whether the text is UTF-8 throughout (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text);

// Stored text in `code_page` as UTF-8; a byte the code page does not define
// shows as '?'.
std::string FromCodePage(const std::string& stored, int code_page);

// Each side's conversions, in and out of UTF-8.
namespace code_page_side {
// One character (its UTF-8 bytes) in the code page; nothing when it has none.
std::optional<std::string> EncodeCharacter(const std::string& character, int code_page);
std::string DecodeToUtf8(const std::string& stored, int code_page);
}  // namespace code_page_side

}  // namespace diascope
