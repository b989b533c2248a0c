// Any bytes, coded and expanded again, must come back exactly, and the coding
// must never be longer than writing every byte as a literal. The quick look
// that spares records coding no shorter must decide as the full search does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "payload/expand_blob.h"
#include "tools/lib/blob_coder.h"

// A little more than the copy window reaches every distance the coding has;
// longer inputs only cost time (the coder's tables grow with the input). Their
// first part is taken.
constexpr size_t kMaxInput = 2100;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) size = kMaxInput;
  const std::vector<uint8_t> coded = diascope::EncodeBlob(data, size);
  size_t literal_size = size;
  for (size_t i = 0; i < size; ++i) literal_size += data[i] == 0xDF;
  if (coded.size() > literal_size) std::abort();
  const std::vector<uint8_t> if_shorter = diascope::EncodeBlobIfShorter(data, size);
  if (if_shorter != (diascope::ShouldStoreCoded(coded.size(), size) ? coded : std::vector<uint8_t>{})) std::abort();

  std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
  const int64_t got = diascope::ExpandBlob(coded.data(), coded.size(), out.get(), size);
  if (got != int64_t(size)) std::abort();
  if (size > 0 && std::memcmp(out.get(), data, size) != 0) std::abort();
  return 0;
}
