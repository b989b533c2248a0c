/*
 * Keeps a Win32 file handle as an integer in handle_. Both ways of opening close the former file,
 * then pass the new handle to Adopt, which alone stores it and restarts the position; Size, Read
 * and Seek fail without one.
 */
#include <windows.h>

#include "platform/file_reader.h"
#include "platform/wide_text_win.h"

namespace diascope {
namespace {
HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
constexpr DWORD kOpenFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
}  // namespace

// Read access, others may read but not write, the sequential-scan hint.
bool FileReader::Open(const std::string& path) {
  Close();
  return Adopt(reinterpret_cast<intptr_t>(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, kOpenFlags, nullptr)));
}

bool FileReader::OpenUtf8(const std::string& path) {
  Close();
  return Adopt(reinterpret_cast<intptr_t>(::CreateFileW(ShownWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                        nullptr, OPEN_EXISTING, kOpenFlags, nullptr)));
}

// Needs Close to have run first, or the handle held before would be lost. INVALID_HANDLE_VALUE is
// -1, like kNoHandle, so after a failed open IsOpen is false.
bool FileReader::Adopt(intptr_t handle) {
  if (AsHandle(handle) == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  position_ = 0;
  return true;
}

bool FileReader::Size(uint64_t& size) const {
  LARGE_INTEGER value;
  if (!IsOpen() || !::GetFileSizeEx(AsHandle(handle_), &value)) return false;
  size = uint64_t(value.QuadPart);
  return true;
}

bool FileReader::Read(void* buffer, uint32_t wanted, uint32_t& got) {
  got = 0;
  if (!IsOpen()) return false;
  // ReadFile may return less than asked for large reads; keep going until the end.
  auto* out = static_cast<char*>(buffer);
  while (got < wanted) {
    DWORD n = 0;
    if (!::ReadFile(AsHandle(handle_), out + got, wanted - got, &n, nullptr)) return false;
    if (n == 0) break;
    got += n;
  }
  position_ += got;
  return true;
}

bool FileReader::Seek(uint32_t offset) {
  LARGE_INTEGER target;
  // The unsigned offset widens to 64 bits, so 3000000000 stays positive and counts from the start
  // of the file.
  target.QuadPart = offset;
  if (!IsOpen() || !::SetFilePointerEx(AsHandle(handle_), target, nullptr, FILE_BEGIN)) return false;
  position_ = offset;
  return true;
}

// Clearing handle_ lets the destructor follow an earlier Close without closing twice.
void FileReader::Close() {
  if (IsOpen()) ::CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

}  // namespace diascope
