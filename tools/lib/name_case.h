#pragma once
// File names compared as Windows compares them: letters in either case are
// one name.
#include <string>

namespace diascope {

// `utf8` with every letter upper-cased by Unicode's simple one-to-one
// mapping, whatever the system's language ("i" is "I" in Turkish too).
// Throws std::runtime_error when this system cannot say.
std::string UpperCasedName(const std::string& utf8);

}  // namespace diascope
