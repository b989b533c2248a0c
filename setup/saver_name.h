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

// Where a screen saver installed for one account only lies, below that
// account's local application data folder. Kept as it stands: savers
// installed by earlier versions must still uninstall.
constexpr char kPerUserSaverFolder[] = "Diascope\\Screen Savers";

// `local_app_data`, one backslash and the per-user folder.
std::string PerUserSaverDirectory(const std::string& local_app_data);

// The per-user file for a name as typed: trimmed and held to the rules first.
// Empty, with `message` set to the broken rule, when the name breaks one.
std::string PerUserSaverPath(const std::string& local_app_data, const std::string& name, std::string& message,
                             const LeadBytes& lead_bytes = {});

}  // namespace diascope
