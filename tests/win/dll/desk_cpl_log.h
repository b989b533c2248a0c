#pragma once
// A stand-in for the Display control panel library that records every call
// with its arguments in C:\cpl-test\log.txt, one line each:
//   ATTACH <path of the loaded file>
//   CPL <message> <caption of the window> <first parameter> <second parameter, hex>
//   NEWINQUIRE <applet> size <size field of the record>
//   INSTALL <caption of the window> <instance, hex> <text> <show command>
//   DETACH freed|exit   (FreeLibrary, or left loaded until the process ended)
// C:\cpl-test\config.txt may set its answers: "count N" for CPL_GETCOUNT and
// "init N" for CPL_INIT (both 1 unless set).
// CPL_INQUIRE stores 0x5EED0000_0000000i as applet i's application data.
#include <windows.h>
#include <cpl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace desk_cpl_log {

inline void Log(const char* format, ...) {
  CreateDirectoryA("C:\\cpl-test", nullptr);
  FILE* log = std::fopen("C:\\cpl-test\\log.txt", "a");
  if (!log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fputc('\n', log);
  std::fclose(log);
}

inline long Setting(const char* name, long fallback) {
  FILE* config = std::fopen("C:\\cpl-test\\config.txt", "r");
  if (!config) return fallback;
  char key[32];
  long value = 0;
  long result = fallback;
  while (std::fscanf(config, "%31s %ld", key, &value) == 2) {
    if (std::strcmp(key, name) == 0) result = value;
  }
  std::fclose(config);
  return result;
}

inline const char* Caption(HWND hwnd, char (&text)[64]) {
  text[0] = '\0';
  if (!IsWindow(hwnd) || GetWindowTextA(hwnd, text, sizeof text) == 0) std::strcpy(text, "?");
  return text;
}

constexpr unsigned long long kDataMark = 0x5EED000000000000ULL;

inline LONG Applet(HWND hwnd, UINT msg, LPARAM l1, LPARAM l2) {
  char caption[64];
  Log("CPL %u [%s] %lld %llx", msg, Caption(hwnd, caption), static_cast<long long>(l1),
      static_cast<unsigned long long>(l2));
  switch (msg) {
    case CPL_INIT:
      return Setting("init", 1);
    case CPL_GETCOUNT:
      return Setting("count", 1);
    case CPL_INQUIRE: {
      auto* info = reinterpret_cast<CPLINFO*>(l2);
      info->idIcon = 1;
      info->idName = 2;
      info->idInfo = 3;
      info->lData = static_cast<LONG_PTR>(kDataMark + static_cast<unsigned long long>(l1));
      return 0;
    }
    case CPL_NEWINQUIRE: {
      auto* info = reinterpret_cast<NEWCPLINFOA*>(l2);
      Log("NEWINQUIRE %lld size %lu", static_cast<long long>(l1), info->dwSize);
      return 0;
    }
    default:
      return 0;
  }
}

inline void Attach(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(instance, path, MAX_PATH);
  Log("ATTACH %s", path);
}

// The system passes no reserved pointer when FreeLibrary unloads the library.
inline void Detach(LPVOID reserved) { Log("DETACH %s", reserved ? "exit" : "freed"); }

inline BOOL Main(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) Attach(instance);
  if (reason == DLL_PROCESS_DETACH) Detach(reserved);
  return TRUE;
}

}  // namespace desk_cpl_log
