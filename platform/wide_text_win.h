#pragma once
// The authoring programs keep their text in UTF-8 and meet the system at its
// wide calls, so any name the file system holds reaches them whole, whatever
// the system's ANSI code page can show.
#include <string>
#include <string_view>

namespace diascope {

// Throws Exception naming `what` when `utf8` is not valid UTF-8.
std::wstring WideFromUtf8(std::string_view utf8, const char* what = "text");

// For text that is only shown: a sequence that is not UTF-8 shows as U+FFFD
// instead of stopping the message it is part of.
std::wstring ShownWide(std::string_view utf8);

// An unpaired surrogate (which a file name may hold) becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace diascope
