// Stands in for the system's hyperlink library. Being loaded leaves
// "urlmon.dll.loaded" beside this file. HlinkNavigateString appends one line
// to "urlmon.dll.navigated" beside it: whether the first argument was null,
// whether the busy cursor showed, and the address as UTF-16 code units in
// hex; it fails (E_FAIL) for an address starting with "fail:".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HMODULE gSelf = nullptr;

std::string Beside(const char* suffix) {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(gSelf, path, MAX_PATH);
  return std::string(path, length) + suffix;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gSelf = instance;
    if (std::FILE* file = std::fopen(Beside(".loaded").c_str(), "ab")) std::fclose(file);
  }
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI HlinkNavigateString(IUnknown* target,
                                                                    LPCWSTR address) {
  std::FILE* file = std::fopen(Beside(".navigated").c_str(), "ab");
  if (file) {
    const bool busy = ::GetCursor() == ::LoadCursorA(nullptr, IDC_WAIT);
    std::fprintf(file, "null=%d busy=%d", target == nullptr ? 1 : 0, busy ? 1 : 0);
    for (const wchar_t* c = address; c && *c; ++c) std::fprintf(file, " %04X", unsigned(*c));
    std::fprintf(file, "\n");
    std::fclose(file);
  }
  return address && std::wstring(address).rfind(L"fail:", 0) == 0 ? E_FAIL : S_OK;
}
