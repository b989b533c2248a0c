/*
 * Keeps a POSIX descriptor in handle_ and counts the position itself; Size, Read and Seek return
 * false unless a file is open.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_reader.h"

namespace diascope {

bool FileReader::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Opening a directory read-only succeeds too, so only regular files pass; handle_ does not own
  // fd yet, hence the close here.
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  handle_ = fd;
  position_ = 0;
  return true;
}

// Here a path is bytes, whatever their encoding.
bool FileReader::OpenUtf8(const std::string& path) { return Open(path); }

bool FileReader::Size(uint64_t& size) const {
  struct stat info;
  if (!IsOpen() || ::fstat(int(handle_), &info) != 0) return false;
  size = uint64_t(info.st_size);
  return true;
}

bool FileReader::Read(void* buffer, uint32_t wanted, uint32_t& got) {
  got = 0;
  if (!IsOpen()) return false;
  auto* out = static_cast<char*>(buffer);
  // A read may bring less than asked; with 60 bytes left of 100 wanted, got ends at 60 once a read
  // returns 0.
  while (got < wanted) {
    const ssize_t n = ::read(int(handle_), out + got, wanted - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += uint32_t(n);
  }
  position_ += got;
  return true;
}

bool FileReader::Seek(uint32_t offset) {
  if (!IsOpen() || ::lseek(int(handle_), off_t(offset), SEEK_SET) < 0) return false;
  position_ = offset;
  return true;
}

void FileReader::Close() {
  if (IsOpen()) ::close(int(handle_));
  handle_ = kNoHandle;
}

}  // namespace diascope
