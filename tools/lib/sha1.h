#pragma once
// SHA-1, for name-based UUIDs (which are defined on it) and content digests
// that need no secrecy.
#include <array>
#include <cstddef>
#include <cstdint>

namespace diascope {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest Sha1(const uint8_t* data, size_t size);

}  // namespace diascope
