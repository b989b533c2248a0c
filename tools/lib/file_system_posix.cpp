/*
 * Answers file questions with POSIX and C calls, passing the path bytes unchanged. The reason for
 * a failure stays in errno, so LastSystemError has to be called before another call changes it.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tools/lib/file_system.h"

namespace diascope {

PathKind KindOf(const std::string& path) {
  struct stat info;
  // stat follows links, so a dangling link is Missing, as is a path that cannot be examined.
  if (::stat(path.c_str(), &info) != 0) return PathKind::Missing;
  if (S_ISREG(info.st_mode)) return PathKind::File;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  // Inode numbers repeat across file systems, so the device must match too.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool MakeFolder(const std::string& path) {
  // A folder already there is a success; a file of that name is not.
  return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && KindOf(path) == PathKind::Folder);
}

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool RenameOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

std::string LastSystemError() { return std::strerror(errno); }

}  // namespace diascope
