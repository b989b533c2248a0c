#pragma once
// What the packer asks of the file system: what a path is, whether two paths
// are one file, making a folder, and opening, renaming and removing files.
// Paths are UTF-8; the Windows side meets the system at its wide calls, so a
// name that the system's ANSI code page cannot hold opens too.
#include <cstdio>
#include <string>

namespace diascope {

enum class PathKind { Missing, File, Folder, Other };

PathKind KindOf(const std::string& path);

// True when both exist and are the same file, however each is reached
// (links, other spellings of the path).
bool SameFile(const std::string& a, const std::string& b);

// Makes one folder whose parent exists; true when it exists afterwards.
bool MakeFolder(const std::string& path);

// As std::fopen, errno set on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Renames `from` to `to`, replacing a file there; errno set on failure.
bool RenameOver(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

// The system's reason for the last failed call, for messages.
std::string LastSystemError();

}  // namespace diascope
