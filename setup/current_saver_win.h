#pragma once
// The account's chosen screen saver, which uninstall must not leave naming a
// file that is gone.
#include <string>

namespace diascope {

// True when the account's screen saver is the file at `path`, however the
// setting spells it. Asked while the file still exists.
bool IsCurrentScreenSaver(const std::string& path);

// Forgets the account's choice, as choosing no screen saver does.
void ForgetCurrentScreenSaver();

}  // namespace diascope
