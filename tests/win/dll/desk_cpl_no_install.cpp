// The test control panel library without InstallScreenSaver (see desk_cpl_log.h).
#include "desk_cpl_log.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return desk_cpl_log::Main(instance, reason, reserved);
}

__declspec(dllexport) LONG APIENTRY CPlApplet(HWND hwnd, UINT msg, LPARAM l1, LPARAM l2) {
  return desk_cpl_log::Applet(hwnd, msg, l1, l2);
}

}  // extern "C"
