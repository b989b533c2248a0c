/*
 * Keeps a short list of show paths without repeats, and turns it into one stored text and back.
 * Both ways in, a newly used path and a stored text, compare paths through SamePath, so two
 * spellings of one file share a place.
 */
#include "studio/recent_shows.h"

#include <algorithm>

#include "studio/show_document.h"

namespace diascope {

void PutFirst(std::vector<std::string>& recent, const std::string& path) {
  recent.erase(std::remove_if(recent.begin(), recent.end(), [&](const std::string& p) { return SamePath(p, path); }),
               recent.end());
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentShows) recent.resize(kRecentShows);
}

std::vector<std::string> ParseRecentShows(const std::string& stored) {
  std::vector<std::string> recent;
  size_t start = 0;
  // A last line without a break ends at the text's size, so start then lands one past it and the
  // loop stops.
  while (start < stored.size()) {
    size_t end = stored.find('\n', start);
    if (end == std::string::npos) end = stored.size();
    const std::string path = stored.substr(start, end - start);
    start = end + 1;
    const bool held =
        std::any_of(recent.begin(), recent.end(), [&](const std::string& p) { return SamePath(p, path); });
    // Of two spellings the earlier, newer one stays.
    if (!path.empty() && !held && recent.size() < kRecentShows) recent.push_back(path);
  }
  return recent;
}

std::string StoreRecentShows(const std::vector<std::string>& recent) {
  std::string stored;
  for (const std::string& path : recent) stored += (stored.empty() ? "" : "\n") + path;
  return stored;
}

std::string RecentEntry(size_t index, const std::string& path) {
  std::string shown;
  for (char c : path) {
    shown += c;
    if (c == '&') shown += '&';  // a menu takes a lone one for the next letter's key
  }
  return "&" + std::to_string(index + 1) + " " + shown;
}

}  // namespace diascope
