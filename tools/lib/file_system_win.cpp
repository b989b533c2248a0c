#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/wide_text_win.h"
#include "tools/lib/file_system.h"

namespace diascope {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using HandleOwner = std::unique_ptr<void, HandleCloser>;

std::wstring Wide(const std::string& path) { return WideFromUtf8(path, path.c_str()); }

// Opened for no access, so that a file in use by others still answers; a
// folder needs the backup flag to be opened at all.
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE raw = ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return false;
  HandleOwner handle(raw);
  return ::GetFileInformationByHandle(raw, &info) != 0;
}

}  // namespace

PathKind KindOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
  return PathKind::File;
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return Identity(a, first) && Identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool MakeFolder(const std::string& path) {
  return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0 ||
         (::GetLastError() == ERROR_ALREADY_EXISTS && KindOf(path) == PathKind::Folder);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return ::_wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

// rename() there does not replace an existing file.
bool RenameOver(const std::string& from, const std::string& to) {
  if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  errno = EACCES;
  return false;
}

bool RemoveFile(const std::string& path) { return ::_wremove(Wide(path).c_str()) == 0; }

std::string LastSystemError() {
  wchar_t text[512];
  const DWORD error = ::GetLastError();
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text / sizeof text[0], nullptr);
  while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L'.')) --n;
  return n ? Utf8FromWide(std::wstring_view(text, n)) : "system error " + std::to_string(error);
}

}  // namespace diascope
