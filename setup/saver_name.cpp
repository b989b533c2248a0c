#include "setup/saver_name.h"

namespace diascope {

namespace {

bool IsSaverNameChar(unsigned char c) {
  return c == ' ' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c >= 128;
}

// Only a..z fold: bytes of the upper half are letters of other code pages.
bool IsLetterS(char c) { return c == 'S' || c == 's'; }

}  // namespace

std::string TrimSaverName(const std::string& name) {
  size_t first = 0;
  size_t end = name.size();
  while (first < end && static_cast<unsigned char>(name[first]) <= 32) ++first;
  while (end > first && static_cast<unsigned char>(name[end - 1]) <= 32) --end;
  return name.substr(first, end - first);
}

bool ValidateSaverName(const std::string& name, std::string& message) {
  message.clear();
  if (name.empty()) {
    message = "Name cannot be blank.";
  } else if (name.size() > kMaxSaverNameLength) {
    message = "Name cannot exceed 25 characters.";
  } else if (name.size() >= 2 && IsLetterS(name[0]) && IsLetterS(name[1])) {
    message = "Name cannot begin with the letters \"SS\".";
  } else {
    // The last refused character is the one named.
    for (char c : name) {
      if (!IsSaverNameChar(static_cast<unsigned char>(c))) {
        message = std::string("Name cannot contain a \"") + c + "\".";
      }
    }
  }
  return !message.empty();
}

std::string JoinSaverPath(const std::string& windows_directory, const std::string& trimmed_name) {
  std::string path = windows_directory;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + trimmed_name + ".scr";
}

}  // namespace diascope
