#pragma once
// A system library loaded from the system directory only, never from the
// program's own folder or the current directory, where a planted copy could lie.
#include <windows.h>

namespace diascope {

class SystemLibrary {
 public:
  // name: a bare file name such as "urlmon.dll". Get() is null when it did not load.
  explicit SystemLibrary(const char* name);
  ~SystemLibrary();
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  HMODULE Get() const { return module_; }
  // Null when the library is not loaded or has no such export.
  FARPROC Proc(const char* export_name) const;
  // The same, as the function type `F` it is called by.
  template <typename F>
  F ProcAs(const char* export_name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(Proc(export_name)));
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace diascope
