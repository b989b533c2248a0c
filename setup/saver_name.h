#pragma once
// The installer's screen saver names: trimming, the four rules and the file
// path they lead to. Install and uninstall both go through these, so one name
// always means one file.
#include <string>

namespace diascope {

constexpr size_t kMaxSaverNameLength = 25;

// Removes every leading and trailing byte of value 32 or less.
std::string TrimSaverName(const std::string& name);

// Sets `message` to the first broken rule's text (empty when the name is
// valid) and returns true when a rule is broken. `name` is already trimmed.
bool ValidateSaverName(const std::string& name, std::string& message);

// The Windows directory, one backslash, the trimmed name and ".scr".
std::string JoinSaverPath(const std::string& windows_directory, const std::string& trimmed_name);

}  // namespace diascope
