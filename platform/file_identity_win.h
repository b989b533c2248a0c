#pragma once
// Whether two paths name one file, however each is spelt.
#include <string>

namespace diascope {

// True when both open and are the same file (volume and file index): a short
// (8.3) name, another case or a link to it all count. False when either is
// missing or cannot be opened.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace diascope
