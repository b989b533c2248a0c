/*
 * Loads desk.cpl for one call and drives its applet entry from initialisation to exit, with the
 * caller's question and the optional install in between. Both entry points are resolved before the
 * first message, so a missing one leaves nothing to undo. The data each applet hands over when
 * inquired is kept until its stop message passes it back.
 */
#include "platform/control_panel_win.h"

#include <cpl.h>

#include <array>
#include <vector>

#include "platform/system_library_win.h"

namespace diascope {

namespace {

// https://learn.microsoft.com/windows/win32/api/cpl/nc-cpl-applet_proc
using AppletProc = LONG(APIENTRY*)(HWND, UINT, LPARAM, LPARAM);
// The rundll32-style entry: window, instance, text, show command.
using InstallScreenSaverProc = void(WINAPI*)(HWND, HINSTANCE, LPSTR, int);

constexpr LONG kMaxApplets = 20;

template <typename F>
F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

}  // namespace

bool OfferDisplayControlPanel(HWND owner, const std::string& saver_path,
                              const std::function<bool()>& ask_to_open) {
  const SystemLibrary desk("desk.cpl");
  const auto install = ProcAs<InstallScreenSaverProc>(desk.Proc("InstallScreenSaver"));
  const auto applet = ProcAs<AppletProc>(desk.Proc("CPlApplet"));
  if (!install || !applet) return false;

  // https://learn.microsoft.com/windows/win32/shell/cpl-init
  if (applet(owner, CPL_INIT, 0, 0) == 0) return false;
  // https://learn.microsoft.com/windows/win32/shell/cpl-getcount
  LONG count = applet(owner, CPL_GETCOUNT, 0, 0);
  // The count comes from the library and bounds the indexes into both fixed arrays: -1 becomes 0
  // and 25 becomes 20.
  if (count < 0) count = 0;
  if (count > kMaxApplets) count = kMaxApplets;

  // The records are the system's own (CPLINFO, NEWCPLINFOA), so their sizes
  // and the application data's width are those of this build's word size.
  std::array<CPLINFO, kMaxApplets> info{};
  std::array<NEWCPLINFOA, kMaxApplets> new_info{};
  for (LONG i = 0; i < count; ++i) {
    // https://learn.microsoft.com/windows/win32/shell/cpl-inquire
    applet(owner, CPL_INQUIRE, i, reinterpret_cast<LPARAM>(&info[i]));
    // https://learn.microsoft.com/windows/win32/shell/cpl-newinquire
    new_info[i].dwSize = sizeof(NEWCPLINFOA);
    applet(owner, CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&new_info[i]));
  }

  // The applets stay initialised while the question is open; a refusal skips only the install, and
  // the stop and exit messages still follow.
  if (ask_to_open()) {
    // The entry takes a writable LPSTR, so it gets a private, terminated copy rather than the
    // caller's const string.
    std::vector<char> path(saver_path.begin(), saver_path.end());
    path.push_back('\0');
    install(owner, nullptr, path.data(), 0);
  }

  for (LONG i = 0; i < count; ++i) {
    // https://learn.microsoft.com/windows/win32/shell/cpl-stop
    applet(owner, CPL_STOP, i, info[i].lData);
  }
  // https://learn.microsoft.com/windows/win32/shell/cpl-exit
  applet(owner, CPL_EXIT, 0, 0);
  return true;
}

}  // namespace diascope
