#include "tools/lib/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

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
  FileOwner file(std::fopen(path.c_str(), "rb"));
  if (!file) Fail("open", path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  if (std::ferror(file.get())) Fail("read", path);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Written beside the target and renamed, so a failed write never leaves half a file.
  const std::string temp = path + ".part";
  {
    FileOwner file(std::fopen(temp.c_str(), "wb"));
    if (!file) Fail("create", temp);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
      std::remove(temp.c_str());
      Fail("write", temp);
    }
    if (std::fflush(file.get()) != 0) {
      std::remove(temp.c_str());
      Fail("write", temp);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    Fail("rename to", path);
  }
}

}  // namespace diascope
