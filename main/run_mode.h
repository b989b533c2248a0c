#pragma once
// The run-mode choice from the program's own path and its command line. Pure:
// the window-handle test and the foreground window are the caller's.
#include <cstdint>
#include <optional>
#include <string>

namespace diascope {

enum class RunMode { Installer, Configuration, ChangePassword, Preview, FullScreen };
enum class LoadProfile { InstallerProfile, DialogProfile, SlideShowProfile };

struct RunModeChoice {
  std::optional<RunMode> mode;  // empty: unrecognised switch, the run ends quietly
  char switch_letter = 0;       // upper-cased; 0 when there is none
  bool parented = false;        // the window becomes a child of the parent window
  // The number after the switch, or 0 when absent or not a valid number. It names
  // the parent window only when it is an existing window.
  uint32_t window_number = 0;
};

// module_path: the program's full file path; command_line: as the system passes
// it, program path included.
RunModeChoice ChooseRunMode(const std::string& module_path, const std::string& command_line);

LoadProfile ProfileFor(RunMode mode);

}  // namespace diascope
