// Stands in for the Display control panel's preview: a window with a 160x120
// client area at a known place starts the saver, keeps it for a while, then
// destroys the area and reports how soon the saver ended.
//   preview_host SAVER MILLISECONDS [HOW]
// HOW names the area: "area" (default) gives "/p HANDLE"; "input" does too and
// posts keys, clicks and a far movement straight to the saver's window half
// way; "none" gives "/p" alone and "gone" "/p" with a destroyed window's
// handle, both while the area is the foreground window.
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

std::string Handle(HWND window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); }

// What a user would do to a saver that is full screen; the web-jump key is F12.
void PostInput(HWND saver) {
  for (WPARAM key : {WPARAM('X'), WPARAM(VK_ESCAPE), WPARAM(VK_RETURN), WPARAM(VK_F12)}) {
    ::PostMessageA(saver, WM_KEYDOWN, key, 1);
    ::PostMessageA(saver, WM_KEYUP, key, 0xC0000001);
  }
  ::PostMessageA(saver, WM_SYSKEYDOWN, VK_F4, 0x20000001);
  ::PostMessageA(saver, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 60));
  ::PostMessageA(saver, WM_LBUTTONUP, 0, MAKELPARAM(80, 60));
  ::PostMessageA(saver, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  ::PostMessageA(saver, WM_MOUSEMOVE, 0, MAKELPARAM(600, 500));
  Say("INPUT POSTED\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const std::string how = argc >= 4 ? argv[3] : "area";
  HWND area = MakePreviewArea(::DefWindowProcA);
  ::SetForegroundWindow(area);
  POINT origin{0, 0};
  ::ClientToScreen(area, &origin);
  Say("AREA %ld %ld FOREGROUND %d\n", origin.x, origin.y, ::GetForegroundWindow() == area ? 1 : 0);

  std::string command = "\"" + std::string(argv[1]) + "\" /p";
  if (how == "area" || how == "input") {
    command += " " + Handle(area);
  } else if (how == "gone") {
    HWND gone = MakePreviewArea(::DefWindowProcA);
    command += " " + Handle(gone);
    ::DestroyWindow(gone);
    ::SetForegroundWindow(area);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    Say("START FAILED %lu\n", ::GetLastError());
    return 2;
  }
  ::CloseHandle(process.hThread);
  const DWORD wait = DWORD(std::atoi(argv[2]));
  if (how == "input") {
    Pump(wait / 2);
    if (HWND saver = ::GetWindow(area, GW_CHILD)) PostInput(saver);
    Pump(wait - wait / 2);
  } else {
    Pump(wait);
  }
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
