#include "tools/lib/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "tools/lib/file_system.h"

namespace diascope {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileOwner = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Fail(const char* verb, const std::string& path) {
  throw std::runtime_error(std::string("cannot ") + verb + " " + path + ": " + std::strerror(errno));
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  FileOwner file(OpenFile(path, "rb"));
  if (!file) Fail("open", path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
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
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail("write", path_);
  written_ += bytes.size();
}

void StagedFile::Close() {
  if (!file_) return;
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) Fail("write", path_);
}

void StagedFile::Commit() {
  Close();
  if (!RenameOver(part_, path_)) Fail("rename to", path_);
  committed_ = true;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  StagedFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace diascope
