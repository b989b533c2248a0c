// The settings value as the registry may hold it: any type, any size, any
// bytes, with any author's defaults. Byte 0 picks the value's type, byte 1
// whether the key and the value exist, the next 20 bytes are the defaults, the
// rest is the stored value. Loading must end with a usable record and write
// nothing but the full defaults under the program's own value name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace {

using namespace diascope;

constexpr char kProgram[] = "C:\\WINDOWS\\Fuzz Show.scr";

// Reads as RegQueryValueEx does: a value larger than the buffer fails without
// copying, a shorter one is copied and its own size reported.
class OneValueRegistry : public Registry {
 public:
  bool key_exists = false;
  bool value_exists = false;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  int writes = 0;
  std::string written_key, written_name;
  std::vector<uint8_t> written;

  RegistryRead ReadValue(const std::string& key, const std::string&, uint8_t* out, uint32_t capacity) override {
    RegistryRead read;
    if (!key_exists || key != kSettingsKey) return read;
    read.key_opened = true;
    if (!value_exists) return read;
    read.type = type;
    read.size = uint32_t(data.size());
    if (data.size() > capacity) return read;
    if (!data.empty()) std::memcpy(out, data.data(), data.size());
    read.succeeded = true;
    return read;
  }
  bool WriteBinary(const std::string& key, const std::string& name, const uint8_t* bytes, uint32_t size) override {
    ++writes;
    written_key = key;
    written_name = name;
    written.assign(bytes, bytes + size);
    return true;
  }
  void DeleteValue(const std::string&, const std::string&) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2 + kPayloadDefaultsSize) return 0;
  OneValueRegistry registry;
  registry.type = input[0] % 8;  // REG_NONE .. REG_MULTI_SZ
  registry.key_exists = input[1] & 1;
  registry.value_exists = input[1] & 2;
  PayloadDefaults defaults;
  std::memcpy(defaults.bytes.data(), input + 2, kPayloadDefaultsSize);
  registry.data.assign(input + 2 + kPayloadDefaultsSize, input + size);

  SaverSettings settings;
  SettingsStore store(registry, kProgram, defaults, settings);
  store.Load();

  if (settings.Magic() != kSettingsMagic) std::abort();
  const bool stored_valid = registry.key_exists && registry.value_exists && registry.type == kRegBinary &&
                            registry.data.size() == kSaverSettingsSize &&
                            std::memcmp(registry.data.data(), settings.bytes.data(), kSaverSettingsSize) == 0;
  if (stored_valid) {
    if (registry.writes != 0) std::abort();
    return 0;
  }
  // Anything else: the full defaults, written once under the program's name.
  if (registry.writes != 1 || registry.written_key != kSettingsKey || registry.written_name != "FUZZ SHOW") {
    std::abort();
  }
  if (registry.written.size() != kSaverSettingsSize ||
      std::memcmp(registry.written.data(), settings.bytes.data(), kSaverSettingsSize) != 0) {
    std::abort();
  }
  if (settings.PasswordDigest() != 0 || settings.WebJumpKey() != defaults.WebJumpKey() ||
      settings.Effect() != defaults.Effect() || settings.Scaling() != defaults.Scaling() ||
      settings.Order() != defaults.Order() || settings.TransitionTime() != defaults.TransitionTime() ||
      settings.SustainTime() != defaults.SustainTime()) {
    std::abort();
  }
  return 0;
}
