#pragma once
// One directory search (FindFirstFileA .. FindNextFileA): the search handle is
// closed when the owner goes, on every path.
#include <windows.h>

namespace diascope {

class FileSearch {
 public:
  // Starts the search; Found() tells whether a first entry came back.
  explicit FileSearch(const char* pattern) { handle_ = ::FindFirstFileA(pattern, &entry_); }
  ~FileSearch() {
    if (Found()) ::FindClose(handle_);
  }
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The entry the search stands on.
  const WIN32_FIND_DATAA& Entry() const { return entry_; }
  // Moves on; false when no entry is left.
  bool Next() { return Found() && ::FindNextFileA(handle_, &entry_); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA entry_{};
};

}  // namespace diascope
