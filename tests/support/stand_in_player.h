#pragma once
// The smallest file the packer takes as its player: a stamped host header
// with no program behind it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "payload/blob_format.h"

namespace diascope::test {

inline std::vector<uint8_t> StandInPlayer() {
  std::vector<uint8_t> host(2048, 0);
  host[0] = 'M';
  host[1] = 'Z';
  std::memcpy(&host[kHostStubTextOffset], kHostStubText, kHostStubTextSize);
  PutU32(&host[kPayloadOffsetField], uint32_t(host.size()));
  return host;
}

}  // namespace diascope::test
