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

// Why copying the program to its target failed, for the "Cannot Install" box.
std::string CopyFailureText(uint32_t error_code);
// Why deleting the target failed, for the "Cannot Uninstall" box.
std::string DeleteFailureText(uint32_t error_code);

}  // namespace diascope
