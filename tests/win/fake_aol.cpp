// Stands in for the online service's client: writes its command line into
// ran.txt beside itself, so a test sees that it started and with what. A
// windowed program, as the client is: a console program would get a console
// window, which under Wine takes the focus from whatever the test runs next.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char module[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string path(module, length);
  path = path.substr(0, path.find_last_of('\\') + 1) + "ran.txt";
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return 1;
  std::fprintf(file, "%s\n", ::GetCommandLineA());
  std::fclose(file);
  return 0;
}
