#pragma once
#include <string>

namespace diascope {

// The running program's own full file path, as the player names files (the
// system's ANSI code page on Windows).
std::string ModuleFileName();

// The same in UTF-8, as the authoring programs name files: whole even where
// the ANSI code page cannot hold a folder's name.
std::string ModuleFileNameUtf8();

}  // namespace diascope
