// The show options' block as it may follow a payload: any bytes. What is read
// must write back to a block that reads the same, and bytes after a block must
// not change what it says.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/show_options_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace diascope;
  const std::optional<ShowOptions> options = ParseShowOptions(data, size);
  if (!options) return 0;
  std::vector<uint8_t> written = FormatShowOptions(*options);
  if (ParseShowOptions(written.data(), written.size()) != options) std::abort();
  // The block's own bytes alone say the same as with whatever followed them.
  const size_t block = kShowOptionsHeaderSize + size_t(data[5] | (data[6] << 8));
  if (block > size || ParseShowOptions(data, block) != options) std::abort();
  written.insert(written.end(), data, data + size);
  if (ParseShowOptions(written.data(), written.size()) != options) std::abort();
  return 0;
}
