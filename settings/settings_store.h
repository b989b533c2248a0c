#pragma once
// Loading, saving and deleting one screen saver's settings value. Nothing here
// reports an error: an unusable stored value falls back to the author's
// defaults, failed writes are ignored.
#include <string>

#include "payload/blob_format.h"
#include "platform/registry.h"
#include "settings/saver_settings.h"

namespace diascope {

constexpr char kSettingsKey[] = "Software\\Kelvane Software\\Lumorra 2";

// Binds the record to the registry value of one program file, with the
// defaults that a reset takes.
class SettingsStore {
 public:
  SettingsStore(Registry& registry, const std::string& program_path,
                const PayloadDefaults& defaults, SaverSettings& settings)
      : registry_(registry),
        value_name_(SettingsValueName(program_path)),
        defaults_(defaults),
        settings_(settings) {}

  // Reads the record; a missing key, a failed read, another type or size, or a
  // wrong magic gives the full defaults, written at once.
  void Load();
  void Save();
  void Reset(bool full) { ResetSettings(settings_, defaults_, full); }

  SaverSettings& Settings() { return settings_; }
  const std::string& ValueName() const { return value_name_; }

 private:
  Registry& registry_;
  std::string value_name_;
  const PayloadDefaults& defaults_;
  SaverSettings& settings_;
};

// Removes the value that belongs to the screen saver file at `path`.
void DeleteSettingsValue(Registry& registry, const std::string& path);

}  // namespace diascope
