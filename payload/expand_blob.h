#pragma once
// Expansion of a record's coded bytes (escape 0xDF: literal, run or back-reference).
#include <cstddef>
#include <cstdint>

namespace diascope {

// Result of ExpandBlob.
//   >= 0: the input was complete and well formed; the value is the number of bytes
//         written, which may differ from out_size only when the input expands to
//         fewer bytes (the caller checks it against the record's size).
//   kExpandCorrupt: a sequence was cut off, a distance was 0 or reached before the
//         output's start, or the output would pass out_size.
// Nothing is read outside in[0, in_size) and out[0, out_size), nothing is written
// past out + out_size, and nothing is allocated. Bytes of out past the returned
// count (all of them on kExpandCorrupt) are unspecified: the fast paths store
// whole words ahead of the sequence they expand.
constexpr int64_t kExpandCorrupt = -1;

int64_t ExpandBlob(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size);

// No coded sequence expands more than 127 bytes from 3 stored ones, so a record
// whose size exceeds this bound for its stored size can be refused before
// anything is allocated.
constexpr uint64_t MaxExpandedSize(uint64_t stored_size) {
  return (stored_size / 3) * 127 + (stored_size % 3);
}

}  // namespace diascope
