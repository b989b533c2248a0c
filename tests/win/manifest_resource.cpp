// Prints the application manifest (resource 1 of type RT_MANIFEST) of the
// program file named on the command line, as the loader reads it.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HMODULE module = ::LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::printf("cannot load %s\n", argv[1]);
    return 1;
  }
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = found ? ::SizeofResource(module, found) : 0;
  if (!data || size == 0) {
    std::printf("no manifest\n");
    ::FreeLibrary(module);
    return 1;
  }
  std::fwrite(data, 1, size, stdout);
  ::FreeLibrary(module);
  return 0;
}
