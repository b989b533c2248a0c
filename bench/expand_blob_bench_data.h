#pragma once
// Coded records for the expansion benchmarks (native and Windows), written
// sequence by sequence together with the bytes they expand to, and the plain
// one-byte-at-a-time expander they are compared with.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "payload/expand_blob.h"

namespace diascope::bench {

struct CodedRecord {
  std::string kind;
  std::vector<uint8_t> coded;
  std::vector<uint8_t> expanded;
};

class RecordBuilder {
 public:
  void Literal(uint8_t b) {
    rec_.coded.push_back(b);
    if (b == 0xDF) rec_.coded.push_back(0);
    rec_.expanded.push_back(b);
  }
  void Run(uint8_t n, uint8_t v) {
    rec_.coded.insert(rec_.coded.end(), {0xDF, n, v});
    rec_.expanded.insert(rec_.expanded.end(), n, v);
  }
  void Copy(size_t len, size_t dist) {
    rec_.coded.insert(rec_.coded.end(),
                      {0xDF, uint8_t(0x80 | ((len - 4) << 3) | (dist >> 8)), uint8_t(dist & 0xFF)});
    for (size_t k = 0; k < len; ++k) rec_.expanded.push_back(rec_.expanded[rec_.expanded.size() - dist]);
  }
  size_t size() const { return rec_.expanded.size(); }
  CodedRecord Take(std::string kind) {
    rec_.kind = std::move(kind);
    return std::move(rec_);
  }

 private:
  CodedRecord rec_;
};

// Entropy-coded picture data: literals, an escaped 0xDF about every 256 bytes.
inline CodedRecord PhotoLike(size_t size, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  RecordBuilder b;
  while (b.size() < size) b.Literal(uint8_t(rng()));
  return b.Take("photo");
}

// 24-bit clip-art rows: spans of one colour, each a 3-byte literal pixel and
// copies from 3 bytes back.
inline CodedRecord ClipArtLike(size_t size, uint32_t seed = 2) {
  std::mt19937 rng(seed);
  RecordBuilder b;
  while (b.size() < size) {
    for (int c = 0; c < 3; ++c) b.Literal(uint8_t(rng()));
    size_t rest = 3 * (4 + rng() % 120);  // bytes of the span after its first pixel
    while (rest >= 4) {
      const size_t len = rest >= 23 || rest <= 19 ? (rest < 19 ? rest : 19) : rest - 4;
      b.Copy(len, 3);
      rest -= len;
    }
  }
  return b.Take("clipart");
}

// Large single-colour areas of an 8-bit picture: runs of 127 with a few shorter.
inline CodedRecord LongRuns(size_t size, uint32_t seed = 3) {
  std::mt19937 rng(seed);
  RecordBuilder b;
  while (b.size() < size) b.Run(uint8_t(rng() % 8 ? 127 : 1 + rng() % 127), uint8_t(rng()));
  return b.Take("runs");
}

// The worst case for bulk copying: a sequence every one to three bytes.
inline CodedRecord DenseSequences(size_t size, uint32_t seed = 4) {
  std::mt19937 rng(seed);
  RecordBuilder b;
  for (int k = 0; k < 8; ++k) b.Literal(uint8_t(rng()));
  while (b.size() < size) {
    for (int k = int(rng() % 3); k > 0; --k) b.Literal(uint8_t(rng() % 255));
    switch (rng() % 3) {
      case 0: b.Literal(0xDF); break;
      case 1: b.Run(uint8_t(2 + rng() % 4), uint8_t(rng())); break;
      default: b.Copy(4 + rng() % 4, 1 + rng() % 8); break;
    }
  }
  return b.Take("dense");
}

inline std::vector<CodedRecord> AllRecords(size_t size) {
  return {PhotoLike(size), ClipArtLike(size), LongRuns(size), DenseSequences(size)};
}

// The scheme read one byte at a time, with the same checks as ExpandBlob.
inline int64_t ExpandBytewise(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size) {
  size_t i = 0, o = 0;
  while (i < in_size) {
    const uint8_t b = in[i++];
    if (b != 0xDF) {
      if (o == out_size) return kExpandCorrupt;
      out[o++] = b;
      continue;
    }
    if (i == in_size) return kExpandCorrupt;
    const uint8_t n = in[i++];
    if (n == 0) {
      if (o == out_size) return kExpandCorrupt;
      out[o++] = 0xDF;
      continue;
    }
    if (i == in_size) return kExpandCorrupt;
    const uint8_t v = in[i++];
    if (n < 128) {
      if (n > out_size - o) return kExpandCorrupt;
      for (int k = 0; k < n; ++k) out[o++] = v;
    } else {
      const size_t len = size_t(n >> 3) - 12, dist = (size_t(n & 7) << 8) | v;
      if (dist == 0 || dist > o || len > out_size - o) return kExpandCorrupt;
      for (size_t k = 0; k < len; ++k, ++o) out[o] = out[o - dist];
    }
  }
  return int64_t(o);
}

}  // namespace diascope::bench
