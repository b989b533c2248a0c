#pragma once
// The Display control panel ("desk.cpl") and its offer to open on a newly
// installed screen saver.
#include <windows.h>

#include <functional>
#include <string>

namespace diascope {

// Runs the control panel's applet protocol on `owner`: CPL_INIT, CPL_GETCOUNT
// (at most 20 applets), CPL_INQUIRE and CPL_NEWINQUIRE for each, then
// `ask_to_open`; on true InstallScreenSaver with `saver_path`; then CPL_STOP
// for each with its own application data, and CPL_EXIT.
// Returns false without asking when the library or one of its two exports is
// missing or CPL_INIT refuses. The library is loaded from the system
// directory only and freed before this returns.
bool OfferDisplayControlPanel(HWND owner, const std::string& saver_path,
                              const std::function<bool()>& ask_to_open);

}  // namespace diascope
