/*
 * Reads whole files and replaces them by way of a temporary neighbour, throwing when a step fails.
 * A StagedFile opens its part file on construction, takes any number of writes, and is closed
 * before the rename that puts it in place. WriteFileBytes runs that sequence in one call.
 */
#include "tools/lib/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text_win.h"
#endif

namespace diascope {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileOwner = std::unique_ptr<std::FILE, FileCloser>;

// The reason comes from errno, so this must directly follow the call that failed.
[[noreturn]] void Fail(const char* verb, const std::string& path) {
  throw std::runtime_error(std::string("cannot ") + verb + " " + path + ": " + std::strerror(errno));
}

// The part file goes, whatever the outcome of the write.
void RemoveFile(const std::string& path) {
#ifdef _WIN32
  ::DeleteFileW(ShownWide(path).c_str());
#else
  std::remove(path.c_str());
#endif
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
  return ::_wfopen(ShownWide(path).c_str(), ShownWide(mode).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  FileOwner file(OpenFile(path, "rb"));
  if (!file) Fail("open", path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread gives 0 both at the end and on an error; without this check a failed read would pass for
  // a shorter file.
  if (std::ferror(file.get())) Fail("read", path);
  return bytes;
}

StagedFile::StagedFile(std::string path) : path_(std::move(path)), part_(path_ + ".part") {
  file_ = OpenFile(part_, "wb");
  if (!file_) Fail("write", path_);
}

StagedFile::~StagedFile() {
  if (file_) std::fclose(file_);
  if (!committed_) RemoveFile(part_);
}

void StagedFile::Write(const std::vector<uint8_t>& bytes) {
  if (!file_) throw std::logic_error("write to a closed file");
  // An empty vector's data() may be null, so fwrite is skipped for it.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail("write", path_);
  written_ += bytes.size();
}

void StagedFile::Close() {
  if (!file_) return;
  // Buffered bytes may meet a full disk only here, so both results count, and the file is closed
  // even when the flush failed.
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  // Cleared before a possible throw, so that the destructor does not close it twice.
  file_ = nullptr;
  if (!flushed || !closed) Fail("write", path_);
}

void StagedFile::Commit() {
  Close();
#ifdef _WIN32
  // rename() there does not replace an existing file.
  if (!::MoveFileExW(ShownWide(part_).c_str(), ShownWide(path_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // MoveFileExW does not set errno, which Fail reads, so a value is supplied.
    errno = EACCES;
    Fail("rename to", path_);
  }
#else
  if (std::rename(part_.c_str(), path_.c_str()) != 0) Fail("rename to", path_);
#endif
  // Set last: when the rename throws, the destructor still removes the part file.
  committed_ = true;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  StagedFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace diascope
