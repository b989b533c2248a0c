#pragma once
// Whole-file reads and writes for the author's tools.
#include <cstdint>
#include <string>
#include <vector>

namespace diascope {

// Both throw std::runtime_error naming the path and the system's reason.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace diascope
