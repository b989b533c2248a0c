#pragma once
// Whole-file reads and writes for the author's tools.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace diascope {

// A UTF-8 path opened as fopen would, through the wide call on Windows; null
// with errno set when it cannot be.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Both throw std::runtime_error naming the path and the system's reason.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A file written piece by piece beside its target (PATH.part), so that a
// failed or abandoned write never leaves half a file: Commit() puts it in
// place; destroyed uncommitted it is removed. Each throws as above, naming
// the target: the author never asked for the temporary name.
class StagedFile {
 public:
  explicit StagedFile(std::string path);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  void Write(const std::vector<uint8_t>& bytes);
  uint64_t Written() const { return written_; }
  // Flushes and closes it, leaving it at PartPath() for a caller that makes
  // the target from it (and then removes it, or lets this owner do so).
  void Close();
  const std::string& PartPath() const { return part_; }
  // Closes it and renames it over the target.
  void Commit();

 private:
  std::string path_;
  std::string part_;
  std::FILE* file_ = nullptr;
  uint64_t written_ = 0;
  bool committed_ = false;
};

}  // namespace diascope
