#include "setup/current_saver_win.h"

#include <windows.h>

#include <vector>

#include "platform/file_identity_win.h"
#include "platform/registry_win.h"

namespace diascope {

namespace {

// Where the Display control panel keeps the choice; a full path when the
// file lies outside the system folder, and possibly in its short form.
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kScreenSaverValue[] = "SCRNSAVE.EXE";
constexpr uint32_t kMaxSetting = 32768;

// Empty when there is no choice, or no text.
std::string CurrentScreenSaver() {
  std::vector<uint8_t> data(kMaxSetting + 1, 0);
  WindowsRegistry registry;
  const RegistryRead read = registry.ReadValue(kDesktopKey, kScreenSaverValue, data.data(), kMaxSetting);
  if (!read.succeeded || (read.type != REG_SZ && read.type != REG_EXPAND_SZ) || read.size > kMaxSetting) {
    return std::string();
  }
  // The stored text may or may not end in its terminator.
  std::string setting(reinterpret_cast<const char*>(data.data()), read.size);
  setting.resize(setting.find('\0') == std::string::npos ? setting.size() : setting.find('\0'));
  if (read.type == REG_EXPAND_SZ && !setting.empty()) {
    // https://learn.microsoft.com/windows/win32/api/processenv/nf-processenv-expandenvironmentstringsa
    std::vector<char> expanded(kMaxSetting);
    const DWORD length = ::ExpandEnvironmentStringsA(setting.c_str(), expanded.data(), kMaxSetting);
    setting = length == 0 || length > kMaxSetting ? std::string() : std::string(expanded.data());
  }
  return setting;
}

}  // namespace

bool IsCurrentScreenSaver(const std::string& path) {
  const std::string current = CurrentScreenSaver();
  return !current.empty() && IsSameFile(current, path);
}

void ForgetCurrentScreenSaver() { WindowsRegistry().DeleteValue(kDesktopKey, kScreenSaverValue); }

}  // namespace diascope
