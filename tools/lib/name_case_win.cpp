#include <windows.h>

#include <stdexcept>

#include "platform/wide_text_win.h"
#include "tools/lib/name_case.h"

namespace diascope {

// Without LCMAP_LINGUISTIC_CASING the mapping is the file system's, the
// same in every language.
// https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-lcmapstringex
std::string UpperCasedName(const std::string& utf8) {
  const std::wstring wide = WideFromUtf8(utf8, "a name");
  if (wide.empty()) return utf8;
  std::wstring upper(wide.size(), L'\0');
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), int(wide.size()), upper.data(),
                      int(upper.size()), nullptr, nullptr, 0) != int(upper.size())) {
    throw std::runtime_error("the system cannot upper-case a name");
  }
  return Utf8FromWide(upper);
}

}  // namespace diascope
