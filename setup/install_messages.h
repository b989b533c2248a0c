#pragma once
// The texts the installer shows after a file operation: the offer of the
// Display control panel, and what went wrong, decided from the system's error
// code so that a failure never claims what did not happen.
#include <cstdint>
#include <string>

namespace diascope {

// Yes/No question when the Display control panel can be opened.
std::string InstallQuestionText(const std::string& trimmed_name);
// Plain note when it cannot.
std::string InstallDoneText(const std::string& trimmed_name);

// The system refused for lack of rights (the cure is another account).
bool IsMissingRights(uint32_t error_code);
// There was no file (or folder) to act on.
bool IsNotFound(uint32_t error_code);

// Yes/No question once the Windows folder refused for lack of rights: install
// for this account only, into `folder`.
std::string PerUserQuestionText(const std::string& trimmed_name, const std::string& folder);

// Why copying the program to its target failed, for the "Cannot Install" box.
// `per_user_folder`: the account's own folder the copy went to, named in the
// text; empty for the Windows folder.
std::string CopyFailureText(uint32_t error_code, const std::string& per_user_folder = std::string());
// Why deleting the target failed, for the "Cannot Uninstall" box; the folder as above.
std::string DeleteFailureText(uint32_t error_code, const std::string& per_user_folder = std::string());
// After a successful uninstall; the folder as above.
std::string RemovedText(const std::string& per_user_folder = std::string());

}  // namespace diascope
