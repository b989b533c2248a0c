#include "platform/file_identity_win.h"

#include <windows.h>

namespace diascope {

namespace {

// Owner of one file handle, opened only to be asked about the file.
class FileQuery {
 public:
  // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilea
  // No access rights asked: reading the identity needs none, and a running
  // screen saver's file opens too.
  explicit FileQuery(const std::string& path)
      : handle_(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~FileQuery() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  FileQuery(const FileQuery&) = delete;
  FileQuery& operator=(const FileQuery&) = delete;

  // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getfileinformationbyhandle
  bool Identity(BY_HANDLE_FILE_INFORMATION& info) const {
    return handle_ != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle_, &info);
  }

 private:
  HANDLE handle_;
};

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  if (!FileQuery(a).Identity(first) || !FileQuery(b).Identity(second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace diascope
