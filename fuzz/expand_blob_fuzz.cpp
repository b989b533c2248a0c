// Arbitrary coded bytes: the first two choose the output size (little-endian),
// the rest are the stored bytes. The output buffer is exactly that size, so
// ASan catches any write past it; the result must match the plain
// one-byte-at-a-time reading of the scheme.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "payload/expand_blob.h"

namespace {

int64_t ExpandBytewise(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size) {
  size_t i = 0, o = 0;
  while (i < in_size) {
    const uint8_t b = in[i++];
    if (b != 0xDF) {
      if (o == out_size) return diascope::kExpandCorrupt;
      out[o++] = b;
      continue;
    }
    if (i == in_size) return diascope::kExpandCorrupt;
    const uint8_t n = in[i++];
    if (n == 0) {
      if (o == out_size) return diascope::kExpandCorrupt;
      out[o++] = 0xDF;
      continue;
    }
    if (i == in_size) return diascope::kExpandCorrupt;
    const uint8_t v = in[i++];
    const size_t len = n < 128 ? n : size_t(n >> 3) - 12;
    const size_t dist = ((n & 7) << 8) | v;
    if (n >= 128 && (dist == 0 || dist > o)) return diascope::kExpandCorrupt;
    for (size_t k = 0; k < len; ++k, ++o) {
      if (o == out_size) return diascope::kExpandCorrupt;
      out[o] = n < 128 ? v : out[o - dist];
    }
  }
  return int64_t(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t out_size = size_t(data[0]) | (size_t(data[1]) << 8);
  const uint8_t* in = data + 2;
  const size_t in_size = size - 2;

  std::unique_ptr<uint8_t[]> out(new uint8_t[out_size]);
  std::unique_ptr<uint8_t[]> want(new uint8_t[out_size]);
  const int64_t got = diascope::ExpandBlob(in, in_size, out.get(), out_size);
  const int64_t expected = ExpandBytewise(in, in_size, want.get(), out_size);
  if (got != expected) std::abort();
  if (got < 0) return 0;
  if (uint64_t(got) > out_size || uint64_t(got) > diascope::MaxExpandedSize(in_size)) std::abort();
  if (got > 0 && std::memcmp(out.get(), want.get(), size_t(got)) != 0) std::abort();
  return 0;
}
