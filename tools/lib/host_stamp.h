#pragma once
// Turns a freshly linked player into a payload host: our own DOS stub with the
// host text at offset 80, the PE headers moved above the payload-offset field,
// and the payload offset at 844.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace diascope {

class StampError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the PE headers go: past the 848-byte block the player reads.
constexpr uint32_t kStampedPeHeaderOffset = 1024;

// Rewrites image in place; the payload offset is set to the image's size (no
// payload). Idempotent. Throws StampError when the image is not a PE file whose
// header area can take the move (link with a file alignment of 4096).
void StampHost(std::vector<uint8_t>& image);

// True when the 848-byte block at the start of file satisfies the player's host
// check (stub text at 80); offset receives the value at 844.
bool ReadHostHeader(const std::vector<uint8_t>& file, uint32_t& payload_offset);

void SetPayloadOffset(std::vector<uint8_t>& image, uint32_t payload_offset);

}  // namespace diascope
