#pragma once
// Paths inside show files, taken apart by text alone so that a file written on
// one system reads on the other: / and \ both separate, and a drive letter
// (C:) or a leading separator makes a path absolute. Written paths use /,
// which Windows takes too.
#include <string>

namespace diascope {

bool IsAbsolutePath(const std::string& path);

// Everything up to and with the last separator; empty for a bare name.
std::string FolderOf(const std::string& path);

// `path` joined to the current folder when it is relative, in UTF-8 on either
// system; as it is when absolute.
std::string AbsolutePath(const std::string& path);

// `path` as read from a show file in `folder` (FolderOf the show file).
std::string ResolveInFolder(const std::string& folder, const std::string& path);

// `path` with "." and ".." resolved and one kind of separator: \ when it is
// a Windows path (a drive letter or a \ in it), else /. A server's and
// share's names come out in lower case, as they compare.
std::string TidyPath(const std::string& path);

// `path` relative to `folder` (FolderOf the show file), with ".." where it
// lies outside; as it is when the two cannot be related (another drive or
// network share, or one absolute and the other not). "." and ".." in either are resolved first;
// drive letters and, with a \ in either, the names compare ignoring case.
std::string RelativeToFolder(const std::string& path, const std::string& folder);

}  // namespace diascope
