/*
 * Converts between UTF-8 and UTF-16. Each conversion calls the system twice, first for the length
 * and then to fill a string of that size, and gives empty text on failure. One way into UTF-16 is
 * strict and throws; the other is lenient, for display.
 */
#include "platform/wide_text_win.h"

#include <windows.h>

#include "platform/exception.h"

namespace diascope {

namespace {

// https://learn.microsoft.com/windows/win32/api/stringapiset/nf-stringapiset-multibytetowidechar
// Empty for empty text, and for text that is not UTF-8 under MB_ERR_INVALID_CHARS.
std::wstring Widen(std::string_view utf8, DWORD flags) {
  // The system call treats a zero length as an error, so empty text is answered here.
  if (utf8.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, flags, utf8.data(), int(utf8.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8, const char* what) {
  std::wstring wide = Widen(utf8, MB_ERR_INVALID_CHARS);
  // Valid text that is not empty yields at least one unit, so an empty result can only mean
  // failure.
  if (wide.empty() && !utf8.empty()) throw Exception(std::string(what) + ": the text is not UTF-8");
  return wide;
}

// Without the strict flag, malformed bytes do not fail the conversion, so damaged text can still
// be shown.
std::wstring ShownWide(std::string_view utf8) { return Widen(utf8, 0); }

// https://learn.microsoft.com/windows/win32/api/stringapiset/nf-stringapiset-widechartomultibyte
std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string utf8(size_t(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace diascope
