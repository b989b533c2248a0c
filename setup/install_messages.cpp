/*
 * Turns the outcome of an install or uninstall into the text of a message box. The failure
 * functions sort a system error code into a few known causes and fall back to a sentence that
 * carries the raw number. An empty per-user folder selects the Windows-folder wording; any other
 * value is shown on a line of its own where the text names a place. The two code tests also steer
 * the installer, which uses them to choose between the Windows folder and the account's own.
 */
#include "setup/install_messages.h"

namespace diascope {

namespace {

// System error codes (winerror.h), named here so the decision builds natively.
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kHandleDiskFull = 39;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kDiskFull = 112;
constexpr uint32_t kAlreadyExists = 183;
constexpr uint32_t kElevationRequired = 740;
constexpr uint32_t kPrivilegeNotHeld = 1314;

// Closes the sentence itself, so callers pass text without a full stop: code 3 ends it with "
// (system error 3).".
std::string WithCode(const std::string& text, uint32_t code) {
  return text + " (system error " + std::to_string(code) + ").";
}

// The folder on a line of its own: a long path wraps badly inside a sentence.
std::string InFolder(const char* text, const std::string& folder) { return text + std::string("\n") + folder; }

}  // namespace

// A wider set here also widens the cases in which InstallBtnClick offers the per-account install.
bool IsMissingRights(uint32_t code) {
  return code == kAccessDenied || code == kElevationRequired || code == kPrivilegeNotHeld;
}

bool IsNotFound(uint32_t code) { return code == kFileNotFound || code == kPathNotFound; }

std::string InstallQuestionText(const std::string& trimmed_name) {
  return trimmed_name +
         " has been installed. To select this or any\n"
         "other screen saver, use the Display Control Panel.  Click:\n"
         " Start | Settings | Control Panel | Display | Screen Saver\n\n"
         "Open the Display Control Panel now?";
}

std::string InstallDoneText(const std::string& trimmed_name) {
  return trimmed_name +
         " has been installed. You can now select\n"
         "this screen saver from the Control Panel.  Click:\n"
         " Start | Settings | Control Panel | Display | Screen Saver";
}

// The question mark travels with the folder, so it lands after the path on the last line.
std::string PerUserQuestionText(const std::string& trimmed_name, const std::string& folder) {
  return "Screen savers in the Windows folder serve every account of this\n"
         "computer, and only an administrator can put them there.\n\n" +
         InFolder(("Install " + trimmed_name + " for this account only, in the folder").c_str(), folder + "?");
}

std::string CopyFailureText(uint32_t error_code, const std::string& per_user_folder) {
  const bool per_user = !per_user_folder.empty();
  // InstallBtnClick also passes the first code when rights were missing but the target already
  // exists.
  if (error_code == kFileExists || error_code == kAlreadyExists) {
    return per_user ? InFolder("A screen saver by that name already exists in the folder", per_user_folder)
                    : "A screen saver by that name already exists.";
  }
  // For the Windows folder this shows once the per-account offer was declined or could not be
  // made.
  if (IsMissingRights(error_code)) {
    return per_user ? InFolder("You are not allowed to write to the folder", per_user_folder)
                    : "You are not allowed to write to the Windows folder.\n"
                      "Run the installer as an administrator.";
  }
  // The code groups tested in this function do not overlap, so the order of the tests does not
  // matter.
  if (error_code == kDiskFull || error_code == kHandleDiskFull) {
    return "There is not enough free disk space for the screen saver.\n"
           "Free some space and try again.";
  }
  if (per_user) return WithCode(InFolder("The screen saver could not be copied to the folder", per_user_folder), error_code);
  return WithCode("The screen saver could not be copied to the Windows folder", error_code);
}

std::string DeleteFailureText(uint32_t error_code, const std::string& per_user_folder) {
  const bool per_user = !per_user_folder.empty();
  // Names no folder even after both were tried: UninstallBtnClick leaves the folder empty when
  // neither holds the file.
  if (IsNotFound(error_code)) return "Screen saver not found.";
  // Windows also refuses to delete a program file that is running.
  if (IsMissingRights(error_code)) {
    return per_user ? InFolder("The screen saver could not be removed from the folder", per_user_folder) +
                          "\nClose it if it is running."
                    : "The screen saver could not be removed.\n"
                      "Close it if it is running, or run the installer as an administrator.";
  }
  if (error_code == kSharingViolation || error_code == kLockViolation) {
    return "The screen saver is in use.\nClose it and try again.";
  }
  // The number follows the path here, as in C:\X (system error 1117).
  if (per_user) {
    return WithCode(InFolder("The screen saver could not be removed from the folder", per_user_folder), error_code);
  }
  return WithCode("The screen saver could not be removed", error_code);
}

std::string RemovedText(const std::string& per_user_folder) {
  if (per_user_folder.empty()) return "Screen saver removed.";
  return InFolder("Screen saver removed from the folder", per_user_folder);
}

}  // namespace diascope
