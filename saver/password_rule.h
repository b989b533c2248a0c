#pragma once
// Whether leaving the running saver needs the saver password: only outside the
// NT family, with a digest set, after the first 15 seconds, and with the Display
// control panel's password switch on.
#include <cstdint>

#include "platform/registry.h"

namespace diascope {

constexpr int32_t kPasswordGraceMs = 15000;
constexpr char kDesktopKey[] = "Control Panel\\desktop";
constexpr char kUsePasswordValue[] = "ScreenSaveUsePassword";
constexpr uint32_t kRegDword = 4;  // REG_DWORD

// The switch counts as on only as a non-zero REG_DWORD of at most 4 bytes.
bool PasswordSwitchOn(Registry& registry);

// now and show_time are tick counts in ms; their difference is taken as a
// signed 32-bit number, so the counter's wrap after 49.7 days does not matter.
// is_nt is asked only when a digest is set, the registry only after the grace.
template <typename IsNt>
bool PasswordNeeded(uint32_t digest, IsNt is_nt, uint32_t now, uint32_t show_time, Registry& registry) {
  if (digest == 0) return false;
  if (is_nt()) return false;
  if (int32_t(now - show_time) < kPasswordGraceMs) return false;
  return PasswordSwitchOn(registry);
}

}  // namespace diascope
