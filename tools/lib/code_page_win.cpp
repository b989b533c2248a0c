/*
 * Converts between UTF-8 and a code page by way of UTF-16. Wide and Narrow each ask the system for
 * the length, then convert in a second call; a failure gives an empty string, which
 * EncodeCharacter takes as having no code.
 */
#include <windows.h>

#include "tools/lib/code_page.h"

namespace diascope {
namespace code_page_side {
namespace {

std::wstring Wide(const std::string& text, UINT code_page, DWORD flags) {
  // The system call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(code_page, flags, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(code_page, flags, text.data(), int(text.size()), &wide[0], n);
  return wide;
}

// Characters the code page lacks become its default character, and
// `missing` says so; without it they are left as the system chooses.
std::string Narrow(const std::wstring& wide, UINT code_page, BOOL* missing) {
  if (wide.empty()) return {};
  // Best fit would store a similar letter without reporting the character as missing.
  const DWORD flags = missing ? WC_NO_BEST_FIT_CHARS : 0;
  const int n = ::WideCharToMultiByte(code_page, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, missing);
  std::string narrow(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(code_page, flags, wide.data(), int(wide.size()), &narrow[0], n, nullptr, missing);
  return narrow;
}

}  // namespace

std::optional<std::string> EncodeCharacter(const std::string& character, int code_page) {
  BOOL missing = FALSE;
  std::string out = Narrow(Wide(character, CP_UTF8, 0), UINT(code_page), &missing);
  if (missing || out.empty()) return std::nullopt;
  return out;
}

std::string DecodeToUtf8(const std::string& stored, int code_page) {
  // For CP_UTF8 the system demands a null pointer here and fails otherwise.
  return Narrow(Wide(stored, UINT(code_page), 0), CP_UTF8, nullptr);
}

}  // namespace code_page_side
}  // namespace diascope
