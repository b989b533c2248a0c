/*
 * Binds the settings store to the real registry, the running program's path and the global record;
 * the free functions forward to that one store or registry.
 */
#include "settings/settings_win.h"

#include "payload/blob_res.h"
#include "platform/long_path.h"
#include "platform/module_path.h"
#include "platform/registry_win.h"

namespace diascope {

namespace {
WindowsRegistry& SystemRegistry() {
  static WindowsRegistry registry;
  return registry;
}
}  // namespace

std::string ProgramSettingsPath() { return LongPathName(ModuleFileName()); }

SettingsStore& ProgramSettings() {
  // Built on the first call, which fixes the value name; later calls reuse it.
  static SettingsStore store(SystemRegistry(), ProgramSettingsPath(), gPayloadDefaults,
                             gSaverSettings);
  return store;
}

void LoadSettings() { ProgramSettings().Load(); }
void SaveSettings() { ProgramSettings().Save(); }
void ResetSettings(bool full) { ProgramSettings().Reset(full); }
void DeleteSettingsValue(const std::string& path) { DeleteSettingsValue(SystemRegistry(), path); }

}  // namespace diascope
