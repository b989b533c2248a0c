#include "setup/install_win.h"

#include <windows.h>

#include <vector>

#include "platform/busy_cursor_win.h"
#include "platform/control_panel_win.h"
#include "platform/module_path.h"
#include "settings/settings_win.h"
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

void TSetupForm::InstallBtnClick() {
  const std::string name = TrimSaverName(Text(NameBox));
  std::string target;
  if (!SaverTargetPath(*this, target, name)) return;
  bool copied = false;
  DWORD error = 0;
  {
    const BusyCursor busy;
    // Never over an existing file: that one may be another author's saver.
    copied = ::CopyFileA(ModuleFileName().c_str(), target.c_str(), TRUE) != 0;
    if (!copied) error = ::GetLastError();
  }
  if (copied) {
    DeleteSettingsValue(target);
    FinishInstall(*this, name, target);
    Close();
    return;
  }
  ::MessageBoxA(Handle(), CopyFailureText(error).c_str(), "Cannot Install", MB_ICONERROR);
  Focus(CancelBtn);
}

void TSetupForm::UninstallBtnClick() {
  std::string target;
  if (!SaverTargetPath(*this, target, Text(NameBox))) return;
  if (::DeleteFileA(target.c_str())) {
    DeleteSettingsValue(target);
    ::MessageBoxA(Handle(), "Screen saver removed.", "Success", MB_ICONINFORMATION);
    Close();
    return;
  }
  const DWORD error = ::GetLastError();
  ::MessageBoxA(Handle(), DeleteFailureText(error).c_str(), "Cannot Uninstall", MB_ICONWARNING);
  Focus(CancelBtn);
}

}  // namespace diascope
