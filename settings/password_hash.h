#pragma once
#include <cstdint>
#include <string>

namespace diascope {

// The 32-bit digest of a saver password (8-bit ANSI text). Leading and trailing
// characters with codes up to 32 do not count; a blank or empty text gives 0,
// which means "no password", and no other text does.
uint32_t HashPassword(const std::string& text);

}  // namespace diascope
