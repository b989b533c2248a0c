// The test control panel library with both exports (see desk_cpl_log.h).
#include "desk_cpl_log.h"

extern "C" {

// Hands loading, unloading and applet messages to the shared logger, and writes InstallScreenSaver
// calls to the same log itself.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return desk_cpl_log::Main(instance, reason, reserved);
}

__declspec(dllexport) LONG APIENTRY CPlApplet(HWND hwnd, UINT msg, LPARAM l1, LPARAM l2) {
  return desk_cpl_log::Applet(hwnd, msg, l1, l2);
}

__declspec(dllexport) void WINAPI InstallScreenSaver(HWND hwnd, HINSTANCE instance, LPSTR text, int show) {
  char caption[64];
  // A null text is replaced by "(null)", since a null pointer for %s is undefined behaviour.
  desk_cpl_log::Log("INSTALL [%s] %llx %s %d", desk_cpl_log::Caption(hwnd, caption),
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(instance)), text ? text : "(null)",
                    show);
}

}  // extern "C"
