#include "setup/saver_name.h"

namespace diascope {

namespace {

bool IsSaverNameChar(unsigned char c) {
  return c == ' ' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c >= 128;
}

// Only a..z fold: bytes of the upper half are letters of other code pages.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool IsLetterS(char c) { return AsciiUpper(c) == 'S'; }

bool IsDigitOneToNine(char c) {
  // Superscript one, two and three where the code page has them (1252 and its kin).
  return (c >= '1' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3';
}

// A file of this name, whatever its extension, is a device to Windows: the
// copy would "succeed" into NUL, or write to a port.
bool IsDeviceName(const std::string& name) {
  std::string upper;
  for (char c : name) upper += AsciiUpper(c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         IsDigitOneToNine(upper[3]);
}

}  // namespace

std::string TrimSaverName(const std::string& name) {
  size_t first = 0;
  size_t end = name.size();
  while (first < end && static_cast<unsigned char>(name[first]) <= 32) ++first;
  while (end > first && static_cast<unsigned char>(name[end - 1]) <= 32) --end;
  return name.substr(first, end - first);
}

bool ValidateSaverName(const std::string& name, std::string& message, const LeadBytes& lead_bytes) {
  message.clear();
  if (name.empty()) {
    message = "Name cannot be blank.";
  } else if (name.size() > kMaxSaverNameLength) {
    message = "Name cannot exceed 25 characters.";
  } else if (name.size() >= 2 && IsLetterS(name[0]) && IsLetterS(name[1])) {
    message = "Name cannot begin with the letters \"SS\".";
  } else {
    // The last refused character is the one named. A two-byte character is
    // taken whole: its second byte may be "\" or "|" and is still a letter.
    for (size_t i = 0; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (lead_bytes[c]) {
        // Cut off, it would take the "." of ".scr" as its second half.
        if (i + 1 == name.size()) message = "Name cannot end in half a character.";
        ++i;
      } else if (!IsSaverNameChar(c)) {
        message = std::string("Name cannot contain a \"") + name[i] + "\".";
      }
    }
    if (message.empty() && IsDeviceName(name)) {
      message = "Name cannot be \"" + name + "\": Windows keeps it for a device.";
    }
  }
  return !message.empty();
}

namespace {

std::string WithBackslash(const std::string& directory) {
  if (!directory.empty() && directory.back() != '\\') return directory + '\\';
  return directory;
}

}  // namespace

std::string JoinSaverPath(const std::string& windows_directory, const std::string& trimmed_name) {
  return WithBackslash(windows_directory) + trimmed_name + ".scr";
}

std::string PerUserSaverDirectory(const std::string& local_app_data) {
  return WithBackslash(local_app_data) + kPerUserSaverFolder;
}

std::string PerUserSaverPath(const std::string& local_app_data, const std::string& name, std::string& message,
                             const LeadBytes& lead_bytes) {
  const std::string trimmed = TrimSaverName(name);
  if (ValidateSaverName(trimmed, message, lead_bytes)) return std::string();
  return JoinSaverPath(PerUserSaverDirectory(local_app_data), trimmed);
}

}  // namespace diascope
