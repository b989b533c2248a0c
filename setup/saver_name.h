#pragma once
// The installer's screen saver names: trimming, the rules and the file path
// they lead to. Install and uninstall both go through these, so one name
// always means one file.
#include <bitset>
#include <string>

namespace diascope {

constexpr size_t kMaxSaverNameLength = 25;

// The bytes that begin a two-byte character in the ANSI code page a name is
// written in; none in a single-byte code page. The installer asks the system.
using LeadBytes = std::bitset<256>;

// Removes every leading and trailing byte of value 32 or less.
std::string TrimSaverName(const std::string& name);

// Sets `message` to the first broken rule's text (empty when the name is
// valid) and returns true when a rule is broken. `name` is already trimmed.
// The name is read character by character in a code page with `lead_bytes`.
bool ValidateSaverName(const std::string& name, std::string& message, const LeadBytes& lead_bytes = {});

// The Windows directory, one backslash, the trimmed name and ".scr".
std::string JoinSaverPath(const std::string& windows_directory, const std::string& trimmed_name);

}  // namespace diascope
