/*
 * Answers file questions through the wide Windows calls, converting each path with ShownWide. The
 * reason for a failure stays in the thread's last error, so LastSystemError has to be called
 * before another system call replaces it. SameFile compares what the system reports for the two
 * opened files, not their names.
 */
#include <windows.h>

#include <memory>

#include "platform/wide_text_win.h"
#include "tools/lib/file_system.h"

namespace diascope {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using HandleOwner = std::unique_ptr<void, HandleCloser>;

// Opened for no access, so that a file in use by others still answers; a
// folder needs the backup flag to be opened at all.
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE raw = ::CreateFileW(ShownWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // CreateFileW signals failure with this value, not null, so it is tested before the owner takes
  // the handle.
  if (raw == INVALID_HANDLE_VALUE) return false;
  HandleOwner handle(raw);
  return ::GetFileInformationByHandle(raw, &info) != 0;
}

}  // namespace

PathKind KindOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(ShownWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
  return PathKind::File;
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  // A file index is unique only within its volume, hence the serial number.
  return Identity(a, first) && Identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool MakeFolder(const std::string& path) {
  // A file of that name gives the same error code, so KindOf has to tell the two apart.
  return ::CreateDirectoryW(ShownWide(path).c_str(), nullptr) != 0 ||
         (::GetLastError() == ERROR_ALREADY_EXISTS && KindOf(path) == PathKind::Folder);
}

std::string LastSystemError() {
  char text[512];
  // Read first, since FormatMessageA may replace it.
  const DWORD error = ::GetLastError();
  // Without the ignore flag, a message containing %1 would ask for arguments that are not passed.
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) --n;
  // "Access is denied.\r\n" comes out as "Access is denied"; an error without a text is shown by
  // number.
  return n ? std::string(text, n) : "system error " + std::to_string(error);
}

}  // namespace diascope
