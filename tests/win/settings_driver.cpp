// Runs the real settings code against the registry of the Wine prefix:
//   settings_driver name          prints the long program path and its value name
//   settings_driver load          LoadSettings with the test defaults, prints the record
//   settings_driver save HEX      stores 24 bytes given as 48 hex digits with SaveSettings
//   settings_driver delete PATH   DeleteSettingsValue for another file
//   settings_driver short         prints the program's own 8.3 path
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "payload/blob_res.h"
#include "platform/module_path.h"
#include "settings/settings_win.h"
#include "win_test_support.h"

using namespace diascope;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  gPayloadDefaults = TestDefaults();
  if (command == "name") {
    std::printf("PATH %s\nVALUE [%s]\n", ProgramSettingsPath().c_str(),
                ProgramSettings().ValueName().c_str());
  } else if (command == "short") {
    char buffer[MAX_PATH] = {};
    const std::string path = ProgramSettingsPath();
    ::GetShortPathNameA(path.c_str(), buffer, sizeof(buffer));
    std::printf("SHORT %s\n", buffer);
  } else if (command == "load") {
    LoadSettings();
    std::printf("RECORD %s\n", Hex(gSaverSettings).c_str());
  } else if (command == "save" && argc == 3) {
    if (!FromHex(argv[2], gSaverSettings)) return 2;
    SaveSettings();
  } else if (command == "delete" && argc == 3) {
    DeleteSettingsValue(argv[2]);
  } else {
    return 2;
  }
  std::fflush(stdout);
  return 0;
}
