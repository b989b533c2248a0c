// diascope-stamp PLAYER.exe: makes a freshly linked player a payload host.
#include <cstdio>
#include <exception>

#include "tools/lib/file_bytes.h"
#include "tools/lib/host_stamp.h"

// Loads the whole player, stamps the copy in memory and writes it back over the same path.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: diascope-stamp PLAYER.exe\n");
    return 2;
  }
  try {
    auto image = diascope::ReadFileBytes(argv[1]);
    diascope::StampHost(image);
    // Reached only when stamping did not throw, so a failed stamp leaves the file untouched.
    diascope::WriteFileBytes(argv[1], image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "diascope-stamp: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
