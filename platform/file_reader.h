#pragma once
// One open file read strictly forward: the owner of its handle.
#include <cstdint>
#include <string>

namespace diascope {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader() { Close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Read access, others may read but not write, existing files only, with the
  // sequential-scan hint. Closes any file open before.
  bool Open(const std::string& path);
  // The same for a UTF-8 path (the authoring programs'); the player's own
  // paths are the system's ANSI ones, which Open takes.
  bool OpenUtf8(const std::string& path);
  bool IsOpen() const { return handle_ != kNoHandle; }
  bool Size(uint64_t& size) const;
  // False only when the system call fails; at the end of the file got < wanted.
  bool Read(void* buffer, uint32_t wanted, uint32_t& got);
  bool Seek(uint32_t offset);
  // The position after the last read or seek.
  uint64_t Position() const { return position_; }
  void Close();

 private:
  static constexpr intptr_t kNoHandle = -1;
  // The Windows side's opened handle, or false for the system's failure value.
  bool Adopt(intptr_t handle);
  intptr_t handle_ = kNoHandle;
  uint64_t position_ = 0;
};

}  // namespace diascope
