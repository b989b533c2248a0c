#pragma once
// Folders the shell keeps for the current account.
#include <string>

namespace diascope {

// The account's local application data folder as the shell reports it, in
// the ANSI code page the program works in: its short form when the long one
// has a character that code page lacks. Empty when there is none.
std::string LocalAppDataFolder();
// The account's Pictures folder in UTF-8, for the programs that work in wide
// calls. Empty when there is none.
std::string PicturesFolder();

}  // namespace diascope
