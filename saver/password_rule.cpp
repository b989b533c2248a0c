#include "saver/password_rule.h"

#include <cstring>

namespace diascope {

bool PasswordSwitchOn(Registry& registry) {
  uint8_t data[4] = {};
  const RegistryRead read = registry.ReadValue(kDesktopKey, kUsePasswordValue, data, sizeof(data));
  if (!read.key_opened || !read.succeeded || read.type != kRegDword) return false;
  uint32_t value = 0;
  std::memcpy(&value, data, sizeof(value));
  // A shorter DWORD leaves the rest of the zeroed buffer.
  return value != 0;
}

}  // namespace diascope
