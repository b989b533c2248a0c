#pragma once
// Shared by the Windows test programs: their output, the payload defaults they
// run with and the record as hex text.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "payload/blob_format.h"
#include "settings/saver_settings.h"

namespace diascope {

// Printed and flushed at once, so a test reading the output sees each line as
// it happens, even when the program is killed.
inline void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

// Declares the program aware of each monitor's DPI, as the saver's manifest
// declares the saver (v2, else the first version, else system-wide).
inline void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  auto set_context = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and PER_MONITOR_AWARE
  if (set_context && (set_context(reinterpret_cast<HANDLE>(-4)) || set_context(reinterpret_cast<HANDLE>(-3)))) {
    return;
  }
  ::SetProcessDPIAware();
}

// transition 2.0 s, sustain 5 s, web-jump key F1, Wipe Top->Bottom,
// 1:1 at random positions, sequential.
inline PayloadDefaults TestDefaults() {
  PayloadDefaults d;
  d.SetTransitionTime(20);
  d.SetSustainTime(5);
  d.SetWebJumpKey(0x70);
  d.SetEffect(3);
  d.SetScaling(1);
  d.SetOrder(0);
  return d;
}

inline std::string Hex(const SaverSettings& s) {
  std::string text;
  char digits[3];
  for (uint8_t b : s.bytes) {
    std::snprintf(digits, sizeof(digits), "%02X", b);
    text += digits;
  }
  return text;
}

inline bool FromHex(const std::string& text, SaverSettings& s) {
  if (text.size() != 2 * s.bytes.size()) return false;
  for (size_t i = 0; i < s.bytes.size(); ++i) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1) return false;
    s.bytes[i] = uint8_t(value);
  }
  return true;
}

}  // namespace diascope
