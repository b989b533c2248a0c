/*
 * Turns the program's path and command line into a run mode, and a run mode into a load profile. A
 * path ending in .exe settles the mode before the command line is looked at; otherwise the text
 * after the program path is scanned for one switch letter and a number, and the letter picks the
 * mode. Nothing is kept between calls.
 */
#include "main/run_mode.h"

namespace diascope {
namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsBlankOrControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

bool EndsInExe(const std::string& path) {
  const size_t dot = path.rfind('.');
  // Exactly four characters from the dot on, which also keeps the indexing below inside the path.
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  static const char kExe[] = ".EXE";
  for (size_t i = 0; i < 4; ++i) {
    if (FoldAscii(path[dot + i]) != kExe[i]) return false;
  }
  return true;
}

// The text after the program path: from the first blank after the path, which an
// unquoted path with a blank cuts short.
std::string ArgumentText(const std::string& command_line) {
  size_t start = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    start = command_line.find('"', 1);
    if (start == std::string::npos) return std::string();
  }
  // A quoted path is searched from its closing quote, so blanks inside it don't count. Unquoted,
  // C:\My Show.scr /s yields " Show.scr /s", which starts with no switch and so ends in
  // Configuration.
  const size_t blank = command_line.find(' ', start);
  return blank == std::string::npos ? std::string() : command_line.substr(blank);
}

// The whole rest must be digits and fit in 0..2147483647; anything else counts as 0.
uint32_t WindowNumber(const std::string& rest) {
  uint64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + uint64_t(c - '0');
    // Checked after each digit, so value never grows enough to overflow 64 bits.
    if (value > 2147483647u) return 0;
  }
  return uint32_t(value);
}

}  // namespace

RunModeChoice ChooseRunMode(const std::string& module_path, const std::string& command_line) {
  RunModeChoice choice;
  if (EndsInExe(module_path)) {
    choice.mode = RunMode::Installer;
    return choice;
  }

  const std::string args = ArgumentText(command_line);
  size_t i = 0;
  while (i < args.size() && IsBlankOrControl(args[i])) ++i;
  // A lone "/" or "-" leaves the letter 0, as if no switch were given.
  if (i < args.size() && (args[i] == '/' || args[i] == '-') && i + 1 < args.size()) {
    choice.switch_letter = FoldAscii(args[i + 1]);
    i += 2;
    while (i < args.size() && (IsBlankOrControl(args[i]) || args[i] == ':')) ++i;
    // Takes everything to the end, so "/p 123 " gives 0 because of its trailing blank.
    if (i < args.size() && args[i] >= '0' && args[i] <= '9') choice.window_number = WindowNumber(args.substr(i));
  }

  switch (choice.switch_letter) {
    case 0:
      choice.mode = RunMode::Configuration;
      break;
    case 'C':
      choice.mode = RunMode::Configuration;
      choice.parented = true;
      break;
    case 'A':
      choice.mode = RunMode::ChangePassword;
      choice.parented = true;
      break;
    case 'P':
    case 'L':
      choice.mode = RunMode::Preview;
      choice.parented = true;
      break;
    case 'S':
      choice.mode = RunMode::FullScreen;
      break;
    default:
      break;
  }
  return choice;
}

LoadProfile ProfileFor(RunMode mode) {
  switch (mode) {
    case RunMode::Installer:
      return LoadProfile::InstallerProfile;
    case RunMode::Preview:
    case RunMode::FullScreen:
      return LoadProfile::SlideShowProfile;
    case RunMode::Configuration:
    case RunMode::ChangePassword:
      break;
  }
  return LoadProfile::DialogProfile;
}

}  // namespace diascope
