// Stands in for the Display control panel's preview: a window with a 160x120
// client area at a known place starts the saver with "/p HANDLE", keeps it
// for a while, then destroys the area and reports how soon the saver ended.
//   preview_host SAVER.scr MILLISECONDS
#include <windows.h>

#include <cstdlib>
#include <string>

#include "preview_area.h"
#include "win_test_support.h"

using namespace diascope;

namespace {

void Pump(DWORD milliseconds) {
  const DWORD end = ::GetTickCount() + milliseconds;
  MSG msg;
  while (int32_t(end - ::GetTickCount()) > 0) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  HWND area = MakePreviewArea(::DefWindowProcA);
  POINT origin{0, 0};
  ::ClientToScreen(area, &origin);
  Say("AREA %ld %ld\n", origin.x, origin.y);

  std::string command = "\"" + std::string(argv[1]) + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(area));
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    Say("START FAILED %lu\n", ::GetLastError());
    return 2;
  }
  ::CloseHandle(process.hThread);
  Pump(DWORD(std::atoi(argv[2])));
  Say("SAVER %s BEFORE\n", ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT ? "RUNNING" : "ENDED");
  HWND child = ::GetWindow(area, GW_CHILD);
  RECT placed{};
  if (child) {
    ::GetWindowRect(child, &placed);
    ::MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&placed), 2);
  }
  Say("CHILD %d %ld %ld %ld %ld\n", child ? 1 : 0, placed.left, placed.top, placed.right, placed.bottom);

  const DWORD destroyed = ::GetTickCount();
  ::DestroyWindow(area);
  Pump(0);
  const DWORD waited = ::WaitForSingleObject(process.hProcess, 5000);
  Say("SAVER %s %lu ms AFTER\n", waited == WAIT_OBJECT_0 ? "ENDED" : "RUNNING", ::GetTickCount() - destroyed);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 9);
  ::CloseHandle(process.hProcess);
  return 0;
}
