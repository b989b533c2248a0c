// Prints string resource 1 of the program file named on the command line, as the
// Display control panel reads a screen saver's description.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HMODULE module = ::LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::printf("cannot load %s\n", argv[1]);
    return 1;
  }
  char text[256] = {};
  const int length = ::LoadStringA(module, 1, text, sizeof text);
  ::FreeLibrary(module);
  std::printf("resource 1: [%.*s]\n", length, text);
  return length > 0 ? 0 : 1;
}
