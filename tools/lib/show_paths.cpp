/*
 * Takes paths apart as text, tidies them and rewrites one relative to a folder; only AbsolutePath
 * asks the system anything, namely the current folder. TidyPath and RelativeToFolder both go
 * through Split, which gives a root in one spelling and a list of names, so that roots compare as
 * plain strings. RelativeToFolder then skips the names both paths begin with and climbs out of
 * what is left of the folder. No state is kept between calls.
 */
#include "tools/lib/show_paths.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace diascope {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDrive(const std::string& path) {
  // The cast is needed: isalpha is undefined for a negative char, which a byte of UTF-8 text can
  // be.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// A path as its root ("", "/", "C:/", "//server/share/") and its names, "."
// dropped and ".." taken back where a name is there to take.
struct SplitPath {
  std::string root;
  std::vector<std::string> names;
};

// "\\server\share" is a root as a drive is: no ".." leads from one share to
// another. Windows names servers and shares in any case.
size_t ShareRootEnd(const std::string& path, std::string& root) {
  // Returning 0 leaves `root` untouched and sends Split on to look for a drive or a single leading
  // separator.
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2])) return 0;
  root = "//";
  size_t at = 2;
  // "\\Server\Pics\a.jpg" gives the root "//server/pics/" and returns 14, where "a.jpg" starts.
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !IsSeparator(path[at])) root += char(std::tolower(static_cast<unsigned char>(path[at++])));
    root += "/";
    if (at < path.size()) ++at;
  }
  return at;
}

SplitPath Split(const std::string& path) {
  SplitPath split;
  size_t at = ShareRootEnd(path, split.root);
  if (at == 0) {
    if (HasDrive(path)) {
      split.root = std::string(1, char(std::toupper(static_cast<unsigned char>(path[0])))) + ":";
      at = 2;
    }
    if (at < path.size() && IsSeparator(path[at])) split.root += "/";
  }
  std::string name;
  // Runs one step past the end, so that the last name is stored without a separator after it.
  for (size_t i = at; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) {
      name += path[i];
      continue;
    }
    if (name == "..") {
      // "a/../b" leaves b. "../../a" keeps both "..", as one never cancels another, while "/../a"
      // drops it: nothing lies above a root.
      if (!split.names.empty() && split.names.back() != "..") split.names.pop_back();
      else if (split.root.empty()) split.names.push_back(name);
    } else if (!name.empty() && name != ".") {
      split.names.push_back(name);
    }
    name.clear();
  }
  return split;
}

bool SameName(const std::string& a, const std::string& b, bool ignore_case) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = ignore_case ? char(std::tolower(static_cast<unsigned char>(a[i]))) : a[i];
    const char y = ignore_case ? char(std::tolower(static_cast<unsigned char>(b[i]))) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool IsAbsolutePath(const std::string& path) {
  return (!path.empty() && IsSeparator(path[0])) || HasDrive(path);
}

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) return path.substr(0, separator + 1);
  return HasDrive(path) ? path.substr(0, 2) : "";
}

std::string AbsolutePath(const std::string& path) {
  // u8string: the Windows build's string() would be the ANSI code page's.
  return IsAbsolutePath(path) ? path : std::filesystem::current_path().u8string() + "/" + path;
}

std::string ResolveInFolder(const std::string& folder, const std::string& path) {
  // No separator is put between the two, so `folder` must end in one or be empty, as FolderOf
  // returns it.
  return IsAbsolutePath(path) ? path : folder + path;
}

std::string TidyPath(const std::string& path) {
  const SplitPath split = Split(path);
  const char separator = HasDrive(path) || path.find('\\') != std::string::npos ? '\\' : '/';
  std::string tidy = split.root;
  for (char& c : tidy) {
    if (IsSeparator(c)) c = separator;
  }
  for (size_t i = 0; i < split.names.size(); ++i) {
    if (i > 0) tidy += separator;
    tidy += split.names[i];
  }
  // "a/.." cancels out to nothing and becomes "."; only an empty path stays empty.
  return tidy.empty() && !path.empty() ? "." : tidy;
}

std::string RelativeToFolder(const std::string& path, const std::string& folder) {
  const SplitPath target = Split(path);
  const SplitPath base = Split(folder);
  // Split has already put drives in upper case and shares in lower case, so "c:\x" and "C:/y" both
  // have the root "C:/" here.
  if (target.root != base.root) return path;
  const bool ignore_case = HasDrive(path) || path.find('\\') != std::string::npos ||
                           folder.find('\\') != std::string::npos;
  size_t common = 0;
  // "/show/pics/a.jpg" from "/show/out/" shares one name, then climbs out of "out":
  // "../pics/a.jpg".
  while (common < target.names.size() && common < base.names.size() &&
         SameName(target.names[common], base.names[common], ignore_case)) {
    ++common;
  }
  std::string relative;
  for (size_t i = common; i < base.names.size(); ++i) {
    // A folder reached through ".." from the working folder cannot be climbed
    // out of by name.
    if (base.names[i] == "..") return path;
    relative += "../";
  }
  for (size_t i = common; i < target.names.size(); ++i) {
    relative += target.names[i];
    if (i + 1 < target.names.size()) relative += "/";
  }
  // Nothing is left when both name the same place; the path then comes back as given, not empty.
  return relative.empty() ? path : relative;
}

}  // namespace diascope
