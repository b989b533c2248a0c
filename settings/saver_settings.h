#pragma once
// The user's settings of one screen saver: a 24-byte little-endian record kept
// byte for byte as the registry value holds it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "payload/blob_format.h"
#include "settings/show_options.h"

namespace diascope {

constexpr uint32_t kSettingsMagic = 0x0130E0E4;  // 19980516
constexpr size_t kSaverSettingsSize = 24;

// Field access over the raw bytes, so that a registry read can land straight
// in the record and bytes 21..23 travel untouched. No field is range-checked:
// readers cope with any value.
struct SaverSettings {
  std::array<uint8_t, kSaverSettingsSize> bytes{};

  uint32_t Magic() const { return GetU32(&bytes[0]); }
  uint32_t PasswordDigest() const { return GetU32(&bytes[4]); }
  int32_t TransitionTime() const { return int32_t(GetU32(&bytes[8])); }
  int32_t SustainTime() const { return int32_t(GetU32(&bytes[12])); }
  int16_t WebJumpKey() const { return int16_t(GetU16(&bytes[16])); }
  uint8_t Effect() const { return bytes[18]; }
  uint8_t Scaling() const { return bytes[19]; }
  uint8_t Order() const { return bytes[20]; }

  void SetMagic(uint32_t v) { PutU32(&bytes[0], v); }
  void SetPasswordDigest(uint32_t v) { PutU32(&bytes[4], v); }
  void SetTransitionTime(int32_t v) { PutU32(&bytes[8], uint32_t(v)); }
  void SetSustainTime(int32_t v) { PutU32(&bytes[12], uint32_t(v)); }
  void SetWebJumpKey(int16_t v) { PutU16(&bytes[16], uint16_t(v)); }
  void SetEffect(uint8_t v) { bytes[18] = v; }
  void SetScaling(uint8_t v) { bytes[19] = v; }
  void SetOrder(uint8_t v) { bytes[20] = v; }
};

// The process's one settings record: filled by LoadSettings at start-up,
// changed only by the Configuration and Change Password dialogs.
extern SaverSettings gSaverSettings;

// The registry value name of a screen saver file: the file name between the
// last backslash and the last full stop after it, ASCII letters upper-cased;
// "unknown" when either is missing. The path is taken exactly as given.
std::string SettingsValueName(const std::string& path);

// Copies the author's defaults into the record. A full reset also sets the
// magic, clears the password digest and takes the default web-jump key.
// Values are copied as they stand; bytes 21..23 are never touched.
void ResetSettings(SaverSettings& settings, const PayloadDefaults& defaults, bool full);

}  // namespace diascope
