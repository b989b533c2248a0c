#pragma once
// One directory search (FindFirstFile .. FindNextFile), ANSI or wide: the
// search handle is closed when the owner goes, on every path.
#include <windows.h>

namespace diascope {

inline HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAA* entry) { return ::FindFirstFileA(pattern, entry); }
inline HANDLE FindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* entry) { return ::FindFirstFileW(pattern, entry); }
inline BOOL FindNext(HANDLE search, WIN32_FIND_DATAA* entry) { return ::FindNextFileA(search, entry); }
inline BOOL FindNext(HANDLE search, WIN32_FIND_DATAW* entry) { return ::FindNextFileW(search, entry); }

template <typename Char, typename Data>
class BasicFileSearch {
 public:
  // Starts the search; Found() tells whether a first entry came back.
  explicit BasicFileSearch(const Char* pattern) { handle_ = FindFirst(pattern, &entry_); }
  ~BasicFileSearch() {
    if (Found()) ::FindClose(handle_);
  }
  BasicFileSearch(const BasicFileSearch&) = delete;
  BasicFileSearch& operator=(const BasicFileSearch&) = delete;

  bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The entry the search stands on.
  const Data& Entry() const { return entry_; }
  // Moves on; false when no entry is left.
  bool Next() { return Found() && FindNext(handle_, &entry_); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  Data entry_{};
};

using FileSearch = BasicFileSearch<char, WIN32_FIND_DATAA>;
using WideFileSearch = BasicFileSearch<wchar_t, WIN32_FIND_DATAW>;

}  // namespace diascope
