/*
 * Computes a 20-byte SHA-1 digest of a buffer held whole in memory. Sha1 hands each full 64-byte
 * block to Compress, which folds it into five 32-bit words of state, then pads the remainder in a
 * local buffer and writes the words out big-endian.
 */
#include "tools/lib/sha1.h"

namespace diascope {
namespace {

// bits must lie in 1..31, since shifting a 32-bit value by 32 is undefined; the calls here pass 1,
// 5 and 30.
uint32_t Rotate(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void Compress(uint32_t state[5], const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
           block[4 * i + 3];
  }
  for (int i = 16; i < 80; ++i) w[i] = Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t next = Rotate(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotate(b, 30);
    b = a;
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

Sha1Digest Sha1(const uint8_t* data, size_t size) {
  uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  size_t whole = size - size % 64;
  for (size_t offset = 0; offset < whole; offset += 64) Compress(state, data + offset);
  // The tail, the 0x80 marker and the bit length fill one or two blocks.
  uint8_t tail[128] = {};
  const size_t rest = size - whole;
  for (size_t i = 0; i < rest; ++i) tail[i] = data[whole + i];
  tail[rest] = 0x80;
  // The marker and the 8-byte length take 9 bytes, so a remainder of 55 still fits one block (55 +
  // 9 = 64) while 56 needs a second.
  const size_t tail_size = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t(size) * 8;
  // The length is stored big-endian, its lowest byte last.
  for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = uint8_t(bits >> (8 * i));
  for (size_t offset = 0; offset < tail_size; offset += 64) Compress(state, tail + offset);
  Sha1Digest digest;
  for (int i = 0; i < 20; ++i) digest[i] = uint8_t(state[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

}  // namespace diascope
