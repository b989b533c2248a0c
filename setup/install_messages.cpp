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

bool IsMissingRights(uint32_t code) {
  return code == kAccessDenied || code == kElevationRequired || code == kPrivilegeNotHeld;
}

std::string WithCode(const char* text, uint32_t code) {
  return std::string(text) + " (system error " + std::to_string(code) + ").";
}

}  // namespace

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

std::string CopyFailureText(uint32_t error_code) {
  if (error_code == kFileExists || error_code == kAlreadyExists) {
    return "A screen saver by that name already exists.";
  }
  if (IsMissingRights(error_code)) {
    return "You are not allowed to write to the Windows folder.\n"
           "Run the installer as an administrator.";
  }
  if (error_code == kDiskFull || error_code == kHandleDiskFull) {
    return "There is not enough free disk space for the screen saver.\n"
           "Free some space and try again.";
  }
  return WithCode("The screen saver could not be copied to the Windows folder", error_code);
}

std::string DeleteFailureText(uint32_t error_code) {
  if (error_code == kFileNotFound || error_code == kPathNotFound) return "Screen saver not found.";
  // Windows also refuses to delete a program file that is running.
  if (IsMissingRights(error_code)) {
    return "The screen saver could not be removed.\n"
           "Close it if it is running, or run the installer as an administrator.";
  }
  if (error_code == kSharingViolation || error_code == kLockViolation) {
    return "The screen saver is in use.\nClose it and try again.";
  }
  return WithCode("The screen saver could not be removed", error_code);
}

}  // namespace diascope
