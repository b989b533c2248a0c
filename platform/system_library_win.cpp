#include "platform/system_library_win.h"

#include <string>

namespace diascope {

SystemLibrary::SystemLibrary(const char* name) {
  // https://learn.microsoft.com/windows/win32/api/libloaderapi/nf-libloaderapi-loadlibraryexa
  // LOAD_LIBRARY_SEARCH_SYSTEM32 also keeps the library's own dependencies in the
  // system directory.
  module_ = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module_ || ::GetLastError() != ERROR_INVALID_PARAMETER) return;
  // Systems without that flag: the full path in the system directory.
  char directory[MAX_PATH];
  const UINT length = ::GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const std::string path = std::string(directory, length) + "\\" + name;
  module_ = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

SystemLibrary::~SystemLibrary() {
  if (module_) ::FreeLibrary(module_);
}

FARPROC SystemLibrary::Proc(const char* export_name) const {
  return module_ ? ::GetProcAddress(module_, export_name) : nullptr;
}

}  // namespace diascope
