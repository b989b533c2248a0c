#include "setup/install_win.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/busy_cursor_win.h"
#include "platform/control_panel_win.h"
#include "platform/known_folder_win.h"
#include "platform/module_path.h"
#include "settings/settings_win.h"
#include "setup/current_saver_win.h"
#include "setup/install_messages.h"
#include "setup/saver_name.h"
#include "setup/setup_form_win.h"

namespace diascope {

namespace {

// Empty when the system gives no Windows directory.
std::string WindowsDirectory() {
  std::vector<char> buffer(MAX_PATH);
  UINT length = ::GetWindowsDirectoryA(buffer.data(), UINT(buffer.size()));
  if (length >= buffer.size()) {
    // A longer directory reports the size it needs, terminator included.
    buffer.resize(length);
    length = ::GetWindowsDirectoryA(buffer.data(), UINT(buffer.size()));
    if (length >= buffer.size()) length = 0;
  }
  return std::string(buffer.data(), length);
}

// The ANSI code page's lead bytes, for reading a typed name by character.
LeadBytes SystemLeadBytes() {
  LeadBytes lead;
  for (unsigned b = 128; b < 256; ++b) lead[b] = ::IsDBCSLeadByte(BYTE(b)) != 0;
  return lead;
}

}  // namespace

bool SaverTargetPath(const Form& dialog, std::string& path, const std::string& name) {
  path.clear();
  const std::string trimmed = TrimSaverName(name);
  std::string message;
  if (ValidateSaverName(trimmed, message, SystemLeadBytes())) {
    ::MessageBoxA(dialog.Handle(), message.c_str(), "Error", MB_ICONERROR);
    return false;
  }
  const std::string directory = WindowsDirectory();
  if (directory.empty()) {
    ::MessageBoxA(dialog.Handle(), "GetWindowsDirectory() failed.", "Bug", MB_ICONERROR);
    return false;
  }
  path = JoinSaverPath(directory, trimmed);
  return true;
}

void FinishInstall(const Form& dialog, const std::string& trimmed_name, const std::string& target_path) {
  HWND owner = dialog.Handle();
  const bool offered = OfferDisplayControlPanel(owner, target_path, [&] {
    return ::MessageBoxA(owner, InstallQuestionText(trimmed_name).c_str(), "Success",
                         MB_ICONINFORMATION | MB_YESNO) == IDYES;
  });
  if (!offered) {
    ::MessageBoxA(owner, InstallDoneText(trimmed_name).c_str(), "Success", MB_ICONINFORMATION);
  }
}

namespace {

// 0, or the system's error code.
DWORD CopyProgramTo(const std::string& target) {
  const BusyCursor busy;
  // Never over an existing file: that one may be another author's saver.
  // The copy keeps the file's streams, the mark of the web among them: what
  // Windows decides about a downloaded saver it still decides about its copy.
  return ::CopyFileA(ModuleFileName().c_str(), target.c_str(), TRUE) ? 0 : ::GetLastError();
}

// Deletes a saver file; when it was the account's screen saver, that choice
// goes with it rather than name a missing file. 0, or the system's error code.
DWORD RemoveSaverFile(const std::string& path) {
  const bool current = IsCurrentScreenSaver(path);
  if (!::DeleteFileA(path.c_str())) return ::GetLastError();
  if (current) ForgetCurrentScreenSaver();
  return 0;
}

// Makes `folder` and each level of the per-user folder above it. 0, or the
// system's error code.
DWORD MakePerUserFolder(const std::string& folder) {
  // Only the levels the installer names: the local application data exists.
  const size_t own = folder.size() - std::strlen(kPerUserSaverFolder);
  for (size_t end = folder.find('\\', own);; end = folder.find('\\', end + 1)) {
    if (!::CreateDirectoryA(folder.substr(0, end).c_str(), nullptr)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_ALREADY_EXISTS) return error;
    }
    if (end == std::string::npos) return 0;
  }
}

// The name's file for this account only and the folder it lies in; both
// empty when the account has no local application data folder the program
// can name or when the name breaks a rule.
struct PerUserTarget {
  std::string folder;
  std::string file;
};

// The folder comes from its own rule, never from cutting the file's path: in
// a double-byte code page a name's last "\\" byte may be half a letter.
PerUserTarget PerUserTargetOf(const std::string& name) {
  const std::string local_app_data = LocalAppDataFolder();
  if (local_app_data.empty()) return {};
  std::string message;
  std::string file = PerUserSaverPath(local_app_data, name, message, SystemLeadBytes());
  if (file.empty()) return {};
  return {PerUserSaverDirectory(local_app_data), std::move(file)};
}

}  // namespace

void TSetupForm::Installed(const std::string& trimmed_name, const std::string& target) {
  DeleteSettingsValue(target);
  FinishInstall(*this, trimmed_name, target);
  Close();
}

void TSetupForm::InstallBtnClick() {
  const std::string name = TrimSaverName(Text(NameBox));
  std::string target;
  if (!SaverTargetPath(*this, target, name)) return;
  DWORD error = CopyProgramTo(target);
  if (error == 0) {
    Installed(name, target);
    return;
  }
  if (IsMissingRights(error)) {
    // A saver of that name in the Windows folder is the one the name means.
    if (::GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      error = ERROR_FILE_EXISTS;
    } else if (InstallForThisAccount(name)) {
      return;
    }
  }
  ::MessageBoxA(Handle(), CopyFailureText(error).c_str(), "Cannot Install", MB_ICONERROR);
  Focus(CancelBtn);
}

bool TSetupForm::InstallForThisAccount(const std::string& trimmed_name) {
  const PerUserTarget own = PerUserTargetOf(trimmed_name);
  if (own.file.empty()) return false;
  const std::string& target = own.file;
  const std::string& folder = own.folder;
  if (::MessageBoxA(Handle(), PerUserQuestionText(trimmed_name, folder).c_str(), "Install for This Account",
                    MB_ICONQUESTION | MB_YESNO) != IDYES) {
    return false;
  }
  DWORD error = MakePerUserFolder(folder);
  if (error == 0) error = CopyProgramTo(target);
  if (error == 0) {
    Installed(trimmed_name, target);
  } else {
    ::MessageBoxA(Handle(), CopyFailureText(error, folder).c_str(), "Cannot Install", MB_ICONERROR);
    Focus(CancelBtn);
  }
  return true;
}

void TSetupForm::UninstallBtnClick() {
  std::string target;
  if (!SaverTargetPath(*this, target, Text(NameBox))) return;
  std::string folder;  // empty: the Windows folder
  DWORD error = RemoveSaverFile(target);
  if (IsNotFound(error)) {
    // No copy for every account: the one for this account, if there is one.
    const PerUserTarget own = PerUserTargetOf(Text(NameBox));
    const DWORD own_error = own.file.empty() ? error : RemoveSaverFile(own.file);
    if (!IsNotFound(own_error)) {
      target = own.file;
      folder = own.folder;
      error = own_error;
    }
  }
  if (error == 0) {
    DeleteSettingsValue(target);
    ::MessageBoxA(Handle(), RemovedText(folder).c_str(), "Success", MB_ICONINFORMATION);
    Close();
    return;
  }
  ::MessageBoxA(Handle(), DeleteFailureText(error, folder).c_str(), "Cannot Uninstall", MB_ICONWARNING);
  Focus(CancelBtn);
}

}  // namespace diascope
