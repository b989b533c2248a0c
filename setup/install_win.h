#pragma once
// Install and uninstall: the target file in the Windows directory and the
// steps after a successful copy.
#include <string>

#include "platform/form_win.h"

namespace diascope {

// Sets `path` to the screen saver file for `name` (trimmed here), or shows
// the reason in a box owned by `dialog` and returns false.
bool SaverTargetPath(const Form& dialog, std::string& path, const std::string& name);

// After a successful copy: offers the Display control panel, or says plainly
// that the screen saver is installed when it cannot be offered.
void FinishInstall(const Form& dialog, const std::string& trimmed_name, const std::string& target_path);

}  // namespace diascope
