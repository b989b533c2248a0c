#pragma once
// The packer's side of the record coding that ExpandBlob reverses.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace diascope {

// The shortest coded form of data that the scheme allows: an optimal parse
// over literals (0xDF as DF 00), runs of 1..127 equal bytes (DF n v) and
// copies of 4..19 bytes from 1..2047 bytes back (DF 80|(L-4)<<3|D>>8, D&FF).
// Throws std::length_error for inputs of 2 GiB or more.
std::vector<uint8_t> EncodeBlob(const uint8_t* data, size_t size);

// The coded form when it is strictly shorter than the data, else empty. Data
// that does not code shorter (photos, other packed data) is recognised at a
// fraction of EncodeBlob's cost.
std::vector<uint8_t> EncodeBlobIfShorter(const uint8_t* data, size_t size);

// Equal sizes mean uncoded data, so a record is stored coded only when the
// coded form is strictly shorter.
constexpr bool ShouldStoreCoded(size_t coded_size, size_t size) { return coded_size < size; }

}  // namespace diascope
