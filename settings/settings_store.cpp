#include "settings/settings_store.h"

namespace diascope {

void SettingsStore::Load() {
  // The read lands straight in the record: an unusable value may leave bytes
  // behind, and the full reset below overwrites all but the reserved ones.
  const RegistryRead read = registry_.ReadValue(kSettingsKey, value_name_, settings_.bytes.data(),
                                                uint32_t(settings_.bytes.size()));
  const bool valid = read.key_opened && read.succeeded && read.type == kRegBinary &&
                     read.size == kSaverSettingsSize && settings_.Magic() == kSettingsMagic;
  if (valid) return;
  Reset(true);
  Save();
}

void SettingsStore::Save() {
  registry_.WriteBinary(kSettingsKey, value_name_, settings_.bytes.data(),
                        uint32_t(settings_.bytes.size()));
}

void DeleteSettingsValue(Registry& registry, const std::string& path) {
  registry.DeleteValue(kSettingsKey, SettingsValueName(path));
}

}  // namespace diascope
