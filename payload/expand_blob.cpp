#include "payload/expand_blob.h"

#include <cstring>

#include "payload/blob_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace diascope {
namespace {

// The fast paths below store whole words and may write a few bytes past the
// end of the sequence they expand (later sequences overwrite them). They only
// run while this much room is left in the output; the last bytes go one by one.
constexpr size_t kCopySlack = 24;   // a back-reference: 3 words for at most 19 bytes
constexpr size_t kRunSlack = 128;   // a run: 16-byte blocks for at most 127 bytes
constexpr size_t kScanBlock = 16;

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint32_t Load32(const uint8_t* p) {  // little-endian: the first byte is the lowest
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
inline void Copy8(uint8_t* dst, const uint8_t* src) { Store64(dst, Load64(src)); }

inline unsigned LowestBit(unsigned mask) {
#if defined(__GNUC__)
  return unsigned(__builtin_ctz(mask));
#else
  unsigned i = 0;
  while (!(mask & 1u)) mask >>= 1, ++i;
  return i;
#endif
}

// Copies literal bytes up to the next escape byte, a block at a time, while
// both buffers have a block left. Returns with *ip at an escape byte or with
// less than a block left in either buffer. The C runtime's memchr is not used:
// some runtimes scan a byte at a time.
inline void CopyLiteralBlocks(const uint8_t*& ip, const uint8_t* iend, uint8_t*& op, const uint8_t* oend) {
  // Sequences often follow each other directly; a block stored over the next
  // one's output would also make its reads back from op stall.
  if (ip < iend && *ip == kEscapeByte) return;
#if defined(__SSE2__)
  const __m128i escape = _mm_set1_epi8(char(kEscapeByte));
  // Two blocks a round while there is room: photo data has long literal stretches.
  while (size_t(iend - ip) >= 2 * kScanBlock && size_t(oend - op) >= 2 * kScanBlock) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ip));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ip + kScanBlock));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(op), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(op + kScanBlock), b);
    const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, escape))) |
                          (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, escape))) << 16);
    if (hits) {
      const unsigned k = LowestBit(hits);
      ip += k;
      op += k;
      return;
    }
    ip += 2 * kScanBlock;
    op += 2 * kScanBlock;
  }
  while (size_t(iend - ip) >= kScanBlock && size_t(oend - op) >= kScanBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ip));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(op), block);
    const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, escape)));
    if (hits) {
      const unsigned k = LowestBit(hits);
      ip += k;
      op += k;
      return;
    }
    ip += kScanBlock;
    op += kScanBlock;
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  while (size_t(iend - ip) >= 8 && size_t(oend - op) >= 8) {
    const uint64_t word = Load64(ip);
    Store64(op, word);
    const uint64_t x = word ^ (kOnes * kEscapeByte);
    // The lowest flagged byte is exact; flags above it may be false.
    const uint64_t zeros = (x - kOnes) & ~x & kHighs;
    if (zeros) {
      unsigned k = 0;
      for (uint64_t z = zeros; !(z & 0x80); z >>= 8) ++k;
      ip += k;
      op += k;
      return;
    }
    ip += 8;
    op += 8;
  }
#endif
}

// Writes kRunSlack bytes of value, whatever the run's length: a fixed set of
// stores beats a loop whose trip count changes from run to run.
inline void FillRunBlocks(uint8_t* op, uint8_t value) {
#if defined(__SSE2__)
  const __m128i block = _mm_set1_epi8(char(value));
  for (size_t k = 0; k < kRunSlack; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(op + k), block);
#else
  const uint64_t word = 0x0101010101010101ull * value;
  for (size_t k = 0; k < kRunSlack; k += 8) Store64(op + k, word);
#endif
}

inline unsigned LowestBit64(uint64_t mask) {
#if defined(__GNUC__)
  return unsigned(__builtin_ctzll(mask));
#else
  unsigned i = 0;
  while (!(mask & 1u)) mask >>= 1, ++i;
  return i;
#endif
}

inline uint64_t LowBytes(uint64_t word, size_t count) { return word & ((uint64_t(1) << (8 * count)) - 1); }

// Writes `length` (at most 19) bytes copied from `distance` (8 or more) back,
// as if one at a time; may write up to kCopySlack bytes. Words that overlap the
// bytes being written are built in registers rather than read back: a load
// spanning fresh stores stalls, and chains of such stalls made short distances
// as slow as copying byte by byte.
inline void CopyMatchWords(uint8_t* op, size_t distance, size_t length) {
  const uint8_t* src = op - distance;
  if (distance >= 16) {
    Copy8(op, src);
    Copy8(op + 8, src + 8);
    if (length > 16) Copy8(op + 16, src + 16);
    return;
  }
  // Bytes from op on repeat the first word, distance bytes later.
  const uint64_t w0 = Load64(src);
  const size_t fresh = distance - 8;  // bytes of the second word still read from before op
  const uint64_t w1 = fresh ? LowBytes(Load64(src + 8), fresh) | (w0 << (8 * fresh)) : w0;
  Store64(op, w0);
  Store64(op + 8, w1);
  if (length > 16) Store64(op + 16, fresh ? (w0 >> (8 * (16 - distance))) | (w1 << (8 * fresh)) : w0);
}

// Where the second and third words of a copy start in a pattern of d bytes: 8 % d, 16 % d.
constexpr unsigned kPhase8[8] = {0, 0, 0, 2, 0, 3, 2, 1};
constexpr unsigned kPhase16[8] = {0, 0, 0, 1, 0, 1, 4, 2};
constexpr uint64_t kRepeat[8] = {0,
                                 0x0101010101010101ull,
                                 0x0001000100010001ull,
                                 0x0001000001000001ull,
                                 0x0000000100000001ull,
                                 0x0000010000000001ull,
                                 0x0001000000000001ull,
                                 0x0100000000000001ull};

// Copies from a distance below one word repeat the `distance` bytes before
// op. Words of that pattern are built in registers, never read back from what
// was just written.
class ShortPattern {
 public:
  // distance 1..7; the distance bytes before op are already written.
  ShortPattern(const uint8_t* op, size_t distance)
      : distance_(unsigned(distance)),
        mask_((uint64_t(1) << (8 * distance)) - 1),
        repeat_(kRepeat[distance]),
        // The bytes of this word at and after op may not be written yet; the mask drops them.
        pattern_(Load64(op - distance) & mask_) {}

  // Writes `length` bytes at op; may write up to `room` (at least kCopySlack).
  void Write(uint8_t* op, size_t length, size_t room) const {
    if (length <= kCopySlack) {
      Store64(op, Word(0));
      if (length > 8) Store64(op + 8, Word(kPhase8[distance_]));
      if (length > 16) Store64(op + 16, Word(kPhase16[distance_]));
      return;
    }
    // A long stretch: the words repeat after `cycle` of them (8 * cycle is a
    // multiple of the distance).
    static constexpr unsigned kCycle[8] = {0, 1, 1, 3, 1, 5, 3, 7};
    const unsigned cycle = kCycle[distance_];
    uint64_t words[7];
    for (unsigned j = 0; j < cycle; ++j) words[j] = Word((8 * j) % distance_);
    size_t pos = 0;
    if (cycle == 3) {  // 24-bit pixels
      for (; pos < length && room - pos >= 24; pos += 24) {
        Store64(op + pos, words[0]);
        Store64(op + pos + 8, words[1]);
        Store64(op + pos + 16, words[2]);
      }
    } else if (cycle == 1) {
      for (; pos < length && room - pos >= 16; pos += 16) {
        Store64(op + pos, words[0]);
        Store64(op + pos + 8, words[0]);
      }
    }
    for (; pos < length && room - pos >= 8 * cycle; pos += 8 * cycle) {
      for (unsigned j = 0; j < cycle; ++j) Store64(op + pos + 8 * j, words[j]);
    }
    for (unsigned j = 0; pos < length && room - pos >= 8; pos += 8, j = j + 1 == cycle ? 0 : j + 1) {
      Store64(op + pos, words[j]);
    }
    for (; pos < length; ++pos) op[pos] = op[pos - distance_];
  }

 private:
  // Eight bytes of the pattern starting r (< distance) bytes into it: rotate,
  // then spread (repeat_ has a one every distance bytes, so no carries).
  uint64_t Word(unsigned r) const {
    return (((pattern_ >> (8 * r)) | (pattern_ << (8 * (distance_ - r)))) & mask_) * repeat_;
  }

  unsigned distance_;
  uint64_t mask_;
  uint64_t repeat_;
  uint64_t pattern_;
};

#if defined(__SSE2__)
inline void Store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

constexpr uint8_t kMod3[22] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};

// 24-bit pixel rows are coded as copies from 3 bytes back, mostly of the
// longest length (DF F8 03), one after another.
class PixelRow {
 public:
  // The 3 bytes before op are written.
  explicit PixelRow(const uint8_t* op) {
    // Byte loads: each lies within one earlier store, whatever wrote it.
    const uint64_t p = uint64_t(op[-3]) | (uint64_t(op[-2]) << 8) | (uint64_t(op[-1]) << 16);
    words_[0] = p * kRepeat[3];
    words_[1] = (((p >> 8) | (p << 16)) & 0xFFFFFF) * kRepeat[3];
    words_[2] = (((p >> 16) | (p << 8)) & 0xFFFFFF) * kRepeat[3];
  }

  // Writes one copy of at most 19 bytes at op (room >= 19).
  uint8_t* Copy(uint8_t* op, size_t length) {
    if (length <= 8) {
      // A word store: the next pattern's byte loads get it back sooner than
      // a vector one, which counts where lone copies and literals alternate.
      Store64(op, Word(phase_));
    } else {
      // Stores a multiple of 3 apart hold the same phase; two 3 apart cover 19 bytes.
      const __m128i v = Phase();
      Store128(op, v);
      Store128(op + 3, v);
    }
    phase_ = kMod3[phase_ + length];
    return op + length;
  }

  // Looks at kBlock bytes of input: takes the longest copies in a row there
  // (up to kBlock / 3) with one fixed set of stores, whatever their count,
  // then a shorter copy from 3 back if one ends the row. Returns whether the
  // row may go on (the whole block was longest copies). Needs
  // BlockInput(kBlock) input bytes and BlockRoom(kBlock) output bytes.
  template <unsigned kBlock>
  bool Block(const uint8_t*& ip, uint8_t*& op) {
    static_assert(kBlock % 15 == 0 && kBlock <= 60, "whole 16-byte looks, one 64-bit mask");
    const __m128i longest = _mm_setr_epi8(char(kEscapeByte), char(0xF8), 3, char(kEscapeByte), char(0xF8), 3,
                                          char(kEscapeByte), char(0xF8), 3, char(kEscapeByte), char(0xF8), 3,
                                          char(kEscapeByte), char(0xF8), 3, 0);
    // Input 15 bytes apart holds 5 sequences in the same place each time.
    uint64_t same = 0;
    for (unsigned k = 0; k < kBlock; k += 15) {
      const __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ip + k));
      same |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(seen, longest))) & 0x7FFF) << k;
    }
    const unsigned count = LowestBit64(~same) / 3;
    const __m128i v = Phase();
    for (unsigned k = 0; k < BlockStores(kBlock); ++k) Store128(op + 15 * k, v);
    op += 19 * count;
    ip += 3 * count;
    phase_ = kMod3[phase_ + count % 3];
    if (count == kBlock / 3) return true;
    // The stores above already hold the shorter copy if there is one.
    const bool shorter = ip[0] == kEscapeByte && ip[2] == 3 && (ip[1] & 0x87) == 0x80;
    op += shorter ? size_t(ip[1] >> 3) - 12 : 0;
    ip += shorter ? 3 : 0;
    return false;
  }
  static constexpr size_t BlockInput(unsigned block) { return block + 1; }
  static constexpr size_t BlockRoom(unsigned block) { return 15 * (BlockStores(block) - 1) + 16; }

 private:
  // 16-byte stores 15 apart that cover a block's copies.
  static constexpr unsigned BlockStores(unsigned block) { return (19 * block / 3 - 16 + 14) / 15 + 1; }

  // Words of the pattern are selected in registers: an indexed array would
  // go through memory, and a row that ends at once has the next pattern wait
  // for that.
  uint64_t Word(size_t phase) const { return phase == 0 ? words_[0] : phase == 1 ? words_[1] : words_[2]; }
  // 16 bytes of the pattern from the phase at op on; 8 % 3 == 2.
  __m128i Phase() const { return _mm_set_epi64x(int64_t(Word(kMod3[phase_ + 2])), int64_t(Word(phase_))); }

  uint64_t words_[3];  // words_[k]: 8 bytes of the pattern from its byte k on
  size_t phase_ = 0;   // of the pattern at the next op
};

// Expands the copy of `length` from 3 back at op (room >= kCopySlack) and the
// copies from 3 back that follow it; returns the new op. Faster than taking
// the copies one by one: a branch per copy mispredicts at every row's end,
// and rows of clip art are short.
inline uint8_t* CopyPixelRow(const uint8_t*& ip, const uint8_t* iend, uint8_t* op, const uint8_t* oend,
                             size_t length) {
  constexpr uint32_t kLongest = kEscapeByte | (0xF8u << 8) | (3u << 16);
  PixelRow row(op);
  op = row.Copy(op, length);
  // Blocks only where a longest copy follows: their stores would be wasted
  // on a lone copy. Short rows end within the first small block; longer ones
  // go on in larger blocks, so most rows take at most one branch that the
  // data decides.
  if (size_t(iend - ip) >= PixelRow::BlockInput(15) && size_t(oend - op) >= PixelRow::BlockRoom(15) &&
      (Load32(ip) & 0xFFFFFF) == kLongest) {
    if (!row.Block<15>(ip, op)) return op;
    while (size_t(iend - ip) >= PixelRow::BlockInput(30) && size_t(oend - op) >= PixelRow::BlockRoom(30)) {
      if (!row.Block<30>(ip, op)) return op;
    }
  }
  // One copy at a time: near the end of either buffer, or a lone shorter one.
  while (iend - ip >= 3 && oend - op >= ptrdiff_t(kCopySlack) && ip[0] == kEscapeByte && ip[2] == 3 &&
         (ip[1] & 0x87) == 0x80) {
    const size_t next = size_t(ip[1] >> 3) - 12;
    if (next > size_t(oend - op)) break;  // the main loop rejects it
    ip += 3;
    op = row.Copy(op, next);
  }
  return op;
}
#endif

}  // namespace

int64_t ExpandBlob(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size) {
  if (in_size == 0) return 0;
  const uint8_t* ip = in;
  const uint8_t* const iend = in + in_size;
  uint8_t* op = out;
  uint8_t* const oend = out + out_size;

  while (ip < iend) {
    CopyLiteralBlocks(ip, iend, op, oend);
    if (ip == iend) break;
    const uint8_t b = *ip++;
    if (b != kEscapeByte) {
      if (op == oend) return kExpandCorrupt;
      *op++ = b;
      continue;
    }
    if (ip == iend) return kExpandCorrupt;
    const uint8_t n = *ip++;
    if (n == 0) {
      if (op == oend) return kExpandCorrupt;
      *op++ = kEscapeByte;
      continue;
    }
    if (ip == iend) return kExpandCorrupt;
    const uint8_t v = *ip++;
    const size_t room = size_t(oend - op);
    if (n < 0x80) {
      if (n > room) return kExpandCorrupt;
      if (room >= kRunSlack) {
        FillRunBlocks(op, v);
      } else {
        std::memset(op, v, n);
      }
      op += n;
      continue;
    }
    const size_t length = size_t(n >> 3) - 12;
    const size_t distance = (size_t(n & 7) << 8) | v;
    if (distance == 0 || distance > size_t(op - out) || length > room) return kExpandCorrupt;
    if (room < kCopySlack) {
      for (size_t k = 0; k < length; ++k, ++op) *op = op[-ptrdiff_t(distance)];
    } else if (distance >= 8) {
      CopyMatchWords(op, distance, length);
      op += length;
#if defined(__SSE2__)
    } else if (distance == 3) {
      op = CopyPixelRow(ip, iend, op, oend, length);
#endif
    } else {
      // Copies from the same short distance that follow each other continue
      // one periodic stretch (a single-coloured row of pixels): take them together.
      size_t total = length;
      // Rows are mostly copies of the longest length: one compare each.
      const uint32_t longest = kEscapeByte | (0xF8u << 8) | (uint32_t(distance) << 16);
      while (iend - ip >= 4 && room - total >= 19 && (Load32(ip) & 0xFFFFFF) == longest) {
        total += 19;
        ip += 3;
      }
      while (iend - ip >= 3 && ip[0] == kEscapeByte && ip[1] >= 0x80 && ip[2] == distance && (ip[1] & 7) == 0) {
        const size_t next = size_t(ip[1] >> 3) - 12;
        if (next > room - total) break;  // the main loop rejects it
        total += next;
        ip += 3;
      }
      ShortPattern(op, distance).Write(op, total, room);
      op += total;
    }
  }
  return int64_t(op - out);
}

}  // namespace diascope
