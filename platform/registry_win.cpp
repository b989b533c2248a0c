#include <windows.h>

#include "platform/registry_win.h"

namespace diascope {

namespace {

// Owner of one open registry key.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() {
    if (key_) ::RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Each call asks only for the rights it uses: a key that policy or an
  // administrator made read-only must still read, or the saver would take
  // its password switch for off.
  // https://learn.microsoft.com/windows/win32/api/winreg/nf-winreg-regopenkeyexa
  bool Open(const std::string& path, REGSAM access) {
    return ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
  }
  // https://learn.microsoft.com/windows/win32/api/winreg/nf-winreg-regcreatekeyexa
  bool Create(const std::string& path) {
    char no_class[] = "";
    return ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, no_class,
                             REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key_,
                             nullptr) == ERROR_SUCCESS;
  }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RegistryRead WindowsRegistry::ReadValue(const std::string& key, const std::string& name,
                                        uint8_t* data, uint32_t capacity) {
  RegistryRead read;
  RegKey k;
  if (!k.Open(key, KEY_QUERY_VALUE)) return read;
  read.key_opened = true;
  DWORD type = 0;
  DWORD size = capacity;
  read.succeeded = ::RegQueryValueExA(k.Get(), name.c_str(), nullptr, &type, data, &size) ==
                   ERROR_SUCCESS;
  read.type = type;
  read.size = size;
  return read;
}

bool WindowsRegistry::WriteBinary(const std::string& key, const std::string& name,
                                  const uint8_t* data, uint32_t size) {
  RegKey k;
  if (!k.Create(key)) return false;
  ::RegSetValueExA(k.Get(), name.c_str(), 0, REG_BINARY, data, size);
  return true;
}

void WindowsRegistry::DeleteValue(const std::string& key, const std::string& name) {
  RegKey k;
  if (!k.Open(key, KEY_SET_VALUE)) return;
  ::RegDeleteValueA(k.Get(), name.c_str());
}

}  // namespace diascope
