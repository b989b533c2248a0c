#pragma once
// The dialog that sets the chosen pictures' own fit, format, quality and
// caption.
#include <windows.h>

#include <optional>
#include <vector>

#include "studio/show_document.h"

namespace diascope {

// Starts from the pictures' own settings (a field that differs between them
// offers to stay as each has it); the change asked for, or none when the
// user cancelled.
std::optional<ConvertChange> AskPictureSettings(HWND owner, const std::vector<DocumentPicture>& chosen);

}  // namespace diascope
