#pragma once
// Opens the author's web address: through the online service's client when
// it is installed (after showing the address), else through the system's
// hyperlink service in the user's browser.
#include <string>

namespace diascope {

// True when the client or the hyperlink service was started; false for an
// empty address and for every failure, silently. Runs on the UI thread and
// returns when the dialog has closed or the hyperlink call has returned.
bool JumpToWeb(const std::string& address);

// True, with the client's full path, when a directory "C:\AOL*" (the first
// the search returns) holds "AOL.EXE".
bool FindAOL(std::string& path);

}  // namespace diascope
