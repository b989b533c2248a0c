#pragma once
// What the packer asks of the file system before it writes: what a path is,
// whether two paths are one file, and making a folder.
#include <string>

namespace diascope {

enum class PathKind { Missing, File, Folder, Other };

PathKind KindOf(const std::string& path);

// True when both exist and are the same file, however each is reached
// (links, other spellings of the path).
bool SameFile(const std::string& a, const std::string& b);

// Makes one folder whose parent exists; true when it exists afterwards.
bool MakeFolder(const std::string& path);

// The system's reason for the last failed call, for messages.
std::string LastSystemError();

}  // namespace diascope
