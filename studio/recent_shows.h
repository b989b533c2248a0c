#pragma once
// The show files last opened or saved, newest first, as the File menu lists
// them and the studio's memory keeps them (one stored value, the paths in
// UTF-8 one a line: no Windows path holds a line break).
#include <cstddef>
#include <string>
#include <vector>

namespace diascope {

constexpr size_t kRecentShows = 5;

// `path` first, dropping another spelling of it further down and the oldest
// beyond kRecentShows.
void PutFirst(std::vector<std::string>& recent, const std::string& path);

// Empty lines and repeats are dropped, and all beyond kRecentShows.
std::vector<std::string> ParseRecentShows(const std::string& stored);
std::string StoreRecentShows(const std::vector<std::string>& recent);

// "&1 C:\Shows\Harbour.toml": the File menu's entry for the Nth (from 0),
// its digit the key; an ampersand of the path shown as one.
std::string RecentEntry(size_t index, const std::string& path);

}  // namespace diascope
