#include <windows.h>

#include <vector>

#include "platform/module_path.h"
#include "platform/wide_text_win.h"

namespace diascope {
namespace {

// https://learn.microsoft.com/windows/win32/api/libloaderapi/nf-libloaderapi-getmodulefilenamew
// A full buffer may hold a cut path: grow it until the name fits.
template <typename Char, typename Call>
std::basic_string<Char> ModulePath(Call call) {
  std::vector<Char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = call(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::basic_string<Char>(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ModuleFileName() { return ModulePath<char>(::GetModuleFileNameA); }

std::string ModuleFileNameUtf8() { return Utf8FromWide(ModulePath<wchar_t>(::GetModuleFileNameW)); }

}  // namespace diascope
