// The registry layer on keys the user may read but not write, as policy or an
// administrator leaves them:
//   registry_check   locks "Control Panel\desktop" (password switch on) and a
//     test key read-only, then prints
//     LOCKED 1 when a full-access open is refused (else the check proves nothing)
//     READ opened succeeded type size / SWITCH 0|1
//     and unlocks the keys again.
#include <windows.h>
#include <sddl.h>

#include <cstdint>

#include "platform/registry_win.h"
#include "saver/password_rule.h"
#include "win_test_support.h"

using diascope::Say;

namespace {

constexpr char kTestKey[] = "Software\\Diascope Test\\Read Only";

bool SetKeyDacl(const char* path, const char* sddl) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
  PSECURITY_DESCRIPTOR sd = nullptr;
  bool done = ::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr) &&
              ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
  if (sd) ::LocalFree(sd);
  ::RegCloseKey(key);
  return done;
}

bool FullAccessRefused(const char* path) {
  HKEY key = nullptr;
  const LONG result = ::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key);
  if (key) ::RegCloseKey(key);
  return result == ERROR_ACCESS_DENIED;
}

}  // namespace

int main() {
  const DWORD on = 1;
  HKEY key = nullptr;
  for (const char* path : {kTestKey, diascope::kDesktopKey}) {
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      Say("NO KEY %s\n", path);
      return 1;
    }
    ::RegSetValueExA(key, diascope::kUsePasswordValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                     sizeof on);
    ::RegCloseKey(key);
  }
  // Read for everyone, and changing the DACL back.
  const char* kReadOnly = "D:P(A;;KRWD;;;WD)";
  const char* kOpen = "D:P(A;;KA;;;WD)";
  const bool locked = SetKeyDacl(kTestKey, kReadOnly) && SetKeyDacl(diascope::kDesktopKey, kReadOnly);
  Say("LOCKED %d\n", locked && FullAccessRefused(kTestKey) && FullAccessRefused(diascope::kDesktopKey) ? 1 : 0);

  diascope::WindowsRegistry registry;
  uint8_t data[4] = {};
  const diascope::RegistryRead read = registry.ReadValue(kTestKey, diascope::kUsePasswordValue, data, sizeof data);
  Say("READ %d %d %u %u\n", read.key_opened ? 1 : 0, read.succeeded ? 1 : 0, read.type, read.size);
  Say("SWITCH %d\n", diascope::PasswordSwitchOn(registry) ? 1 : 0);

  const bool unlocked = SetKeyDacl(kTestKey, kOpen) && SetKeyDacl(diascope::kDesktopKey, kOpen);
  Say("UNLOCKED %d\n", unlocked ? 1 : 0);
  return 0;
}
