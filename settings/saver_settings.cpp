/*
 * Holds the one settings record, derives the registry value name from a program path and copies
 * the payload's defaults into a record.
 */
#include "settings/saver_settings.h"

namespace diascope {

SaverSettings gSaverSettings;

std::string SettingsValueName(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return "unknown";
  const size_t dot = path.rfind('.');
  // A dot before the slash belongs to a folder: C:\a.b\saver gives "unknown", and the length below
  // cannot wrap under zero.
  if (dot == std::string::npos || dot < slash) return "unknown";
  std::string name = path.substr(slash + 1, dot - slash - 1);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return name;
}

void ResetSettings(SaverSettings& settings, const PayloadDefaults& defaults, bool full) {
  if (full) {
    settings.SetMagic(kSettingsMagic);
    settings.SetPasswordDigest(0);
    settings.SetWebJumpKey(defaults.WebJumpKey());
  }
  settings.SetEffect(defaults.Effect());
  settings.SetScaling(defaults.Scaling());
  settings.SetTransitionTime(defaults.TransitionTime());
  settings.SetSustainTime(defaults.SustainTime());
  settings.SetOrder(defaults.Order());
}

}  // namespace diascope
