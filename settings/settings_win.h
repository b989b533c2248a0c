#pragma once
// The process's settings: the one record, bound to the running program's
// registry value and to the payload's defaults.
#include <string>

#include "settings/settings_store.h"

namespace diascope {

// The running program's path in its long form, which names its value.
std::string ProgramSettingsPath();
// The store over gSaverSettings and gPayloadDefaults for the running program;
// the dialogs work on it.
SettingsStore& ProgramSettings();

// Called by start-up after LoadPayload in every mode but the installer's.
void LoadSettings();
void SaveSettings();
void ResetSettings(bool full);
// Used by the installer for the file it installs or removes.
void DeleteSettingsValue(const std::string& path);

}  // namespace diascope
