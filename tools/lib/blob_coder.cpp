#include "tools/lib/blob_coder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "payload/blob_format.h"

namespace diascope {
namespace {

constexpr size_t kMinCopy = 4;
constexpr size_t kMaxCopy = 19;
constexpr size_t kWindow = 2047;
constexpr size_t kMaxRun = 127;
constexpr size_t kSequenceCost = 3;
constexpr size_t kLevels = kMaxCopy - kMinCopy + 1;

// For every position, the longest copy the window offers (capped at 19) and the
// nearest distance giving it. Lengths are found by binary search over one hash
// table per length: a copy of length L from distance D implies copies of every
// shorter length from D, so "some earlier L bytes equal these" is monotone in L,
// and the nearest earlier occurrence of the L bytes is the one to check.
// A chain walk passes only strings whose hash collides, so highly repetitive
// data costs no more per position than any other.
class MatchFinder {
 public:
  // Small inputs get small tables: filling them is most of the work there.
  MatchFinder(const uint8_t* data, size_t size) : data_(data), size_(size) {
    while (bucket_bits_ < kMaxBucketBits && (size_t(1) << bucket_bits_) < 2 * size) ++bucket_bits_;
    while (ring_size_ < kWindow + 1 && ring_size_ < size) ring_size_ *= 2;
    head_.assign(kLevels << bucket_bits_, kNone);
    prev_.assign(kLevels * ring_size_, kNone);
  }

  // Packed as ((L - 4) << 11) | D, or 0 for no copy. Call for i = 0, 1, 2, ... in order.
  uint16_t FindAndInsert(size_t i) {
    const size_t avail = std::min(size_ - i, kMaxCopy);
    if (avail < kMinCopy) return 0;
    LoadWords(i);
    std::array<uint32_t, kLevels> buckets;
    for (size_t len = kMinCopy; len <= avail; ++len) buckets[len - kMinCopy] = Bucket(len);

    uint16_t found = 0;
    size_t from = Nearest(i, kMinCopy, buckets[0]);
    if (from != kNone) {
      size_t lo = kMinCopy, hi = avail;
      while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        const size_t at = Nearest(i, mid, buckets[mid - kMinCopy]);
        if (at != kNone) {
          lo = mid;
          from = at;
        } else {
          hi = mid - 1;
        }
      }
      found = uint16_t(((lo - kMinCopy) << 11) | (i - from));
    }
    for (size_t len = kMinCopy; len <= avail; ++len) {
      uint32_t& head = head_[((len - kMinCopy) << bucket_bits_) + buckets[len - kMinCopy]];
      prev_[(len - kMinCopy) * ring_size_ + (i & (ring_size_ - 1))] = head;
      head = uint32_t(i);
    }
    return found;
  }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  static constexpr unsigned kMaxBucketBits = 13;

  void LoadWords(size_t i) {
    uint8_t bytes[24] = {};
    const size_t n = std::min<size_t>(size_ - i, 24);
    std::memcpy(bytes, data_ + i, n);
    for (int w = 0; w < 3; ++w) std::memcpy(&words_[w], bytes + 8 * w, 8);
  }

  static uint64_t LowBytes(uint64_t word, size_t count) {
    return count >= 8 ? word : word & ((uint64_t(1) << (8 * count)) - 1);
  }

  uint32_t Bucket(size_t len) const {
    const uint64_t a = LowBytes(words_[0], len);
    const uint64_t b = len > 8 ? LowBytes(words_[1], len - 8) : 0;
    const uint64_t c = len > 16 ? LowBytes(words_[2], len - 16) : 0;
    uint64_t h = a * 0x9E3779B97F4A7C15ull;
    h ^= (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= (c + 0x165667B19E3779F9ull) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return uint32_t((h * 0xBF58476D1CE4E5B9ull) >> (64 - bucket_bits_));
  }

  // The nearest start within the window whose len bytes equal those at i, or kNone.
  size_t Nearest(size_t i, size_t len, uint32_t bucket) const {
    // The ring holds the window (or the whole input), so a position in the
    // window still has its own link.
    const uint32_t* prev = &prev_[(len - kMinCopy) * ring_size_];
    const size_t ring_mask = ring_size_ - 1;
    for (uint32_t j = head_[((len - kMinCopy) << bucket_bits_) + bucket]; j != kNone && i - j <= kWindow;
         j = prev[j & ring_mask]) {
      if (std::memcmp(data_ + j, data_ + i, len) == 0) return j;
    }
    return kNone;
  }

  const uint8_t* data_;
  size_t size_;
  uint64_t words_[3] = {};
  unsigned bucket_bits_ = 4;
  size_t ring_size_ = 16;
  std::vector<uint32_t> head_;  // per length: the latest position in each bucket
  std::vector<uint32_t> prev_;  // per length: a ring of links to the previous one
};

void PutSequence(std::vector<uint8_t>& out, uint8_t n, uint8_t v) {
  out.push_back(kEscapeByte);
  out.push_back(n);
  out.push_back(v);
}

// cost[i]: the fewest coded bytes for data[i..size), given the longest copy
// (0, or 4..19 bytes) that each position offers, asked for i = size - 1 down
// to 0. Every sequence costs 3 bytes, so only the best cost among the
// positions it can reach matters; they lie at most 127 on, so cost may be a
// ring of 128 or more entries (mask its size - 1), or hold every position
// (mask all ones). Returns cost[0].
template <class LongestCopy>
uint32_t FillCodedCosts(const uint8_t* data, size_t size, LongestCopy&& longest_copy, uint32_t* cost, size_t mask) {
  cost[size & mask] = 0;
  size_t run = 0;  // equal bytes from i on
  for (size_t i = size; i-- > 0;) {
    run = (i + 1 < size && data[i + 1] == data[i]) ? run + 1 : 1;
    uint32_t best = cost[(i + 1) & mask] + (data[i] == kEscapeByte ? 2 : 1);
    // A run of one never beats the literal, so runs start at 2.
    const size_t run_max = std::min(run, kMaxRun);
    uint32_t reach = std::numeric_limits<uint32_t>::max();
    for (size_t k = 2; k <= run_max; ++k) reach = std::min(reach, cost[(i + k) & mask]);
    const size_t copy_max = longest_copy(i);
    for (size_t k = std::max(kMinCopy, run_max + 1); k <= copy_max; ++k) reach = std::min(reach, cost[(i + k) & mask]);
    if (reach != std::numeric_limits<uint32_t>::max()) best = std::min<uint32_t>(best, reach + kSequenceCost);
    cost[i & mask] = best;
  }
  return cost[0];
}

// The coded size EncodeBlob would reach, found by following only the places
// where an earlier equal 4-byte start lies within the window, through one
// small hash chain. Photos and other packed data have few such places;
// nullopt when there are more than `limit` (or four times as many links to
// follow), where the match finder is the cheaper way.
std::optional<size_t> QuickCodedSize(const uint8_t* data, size_t size, size_t limit) {
  struct Copy {
    size_t at;
    size_t length;
  };
  std::vector<Copy> copies;
  constexpr unsigned kBits = 17;
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  constexpr size_t kRing = 2048;  // holds the window: a link is read only while its start is in it
  std::vector<uint32_t> head(size_t(1) << kBits, kNone);
  std::vector<uint32_t> previous(kRing, kNone);
  size_t steps = 0;
  for (size_t i = 0; i + kMinCopy <= size; ++i) {
    uint32_t word;
    std::memcpy(&word, data + i, 4);
    uint32_t& bucket = head[(word * 0x9E3779B1u) >> (32 - kBits)];
    uint32_t j = bucket;
    previous[i & (kRing - 1)] = j;
    bucket = uint32_t(i);
    const size_t avail = std::min(size - i, kMaxCopy);
    size_t best = 0;
    for (; j != kNone && i - j <= kWindow && best < avail; j = previous[j & (kRing - 1)]) {
      if (++steps > 4 * limit) return std::nullopt;
      size_t length = 0;
      while (length < avail && data[j + length] == data[i + length]) ++length;
      best = std::max(best, length);
    }
    if (best >= kMinCopy) copies.push_back({i, best});
    if (copies.size() > limit) return std::nullopt;
  }
  std::array<uint32_t, 256> ring;
  size_t next_copy = copies.size();
  return FillCodedCosts(
      data, size,
      [&](size_t i) -> size_t {
        if (next_copy == 0 || copies[next_copy - 1].at != i) return 0;
        return copies[--next_copy].length;
      },
      ring.data(), ring.size() - 1);
}

}  // namespace

std::vector<uint8_t> EncodeBlob(const uint8_t* data, size_t size) {
  // Costs are at most 2 bytes per input byte and must fit in 32 bits.
  if (size >= (size_t(1) << 31)) throw std::length_error("record too large to code");
  std::vector<uint8_t> out;
  if (size == 0) return out;

  std::vector<uint16_t> copies(size);
  {
    MatchFinder finder(data, size);
    for (size_t i = 0; i < size; ++i) copies[i] = finder.FindAndInsert(i);
  }

  std::vector<uint32_t> cost(size + 1);
  FillCodedCosts(
      data, size, [&](size_t i) -> size_t { return copies[i] ? (copies[i] >> 11) + kMinCopy : 0; }, cost.data(),
      std::numeric_limits<size_t>::max());

  out.reserve(cost[0]);
  size_t run_end = 0;  // end of the equal bytes that start at or before i
  for (size_t i = 0; i < size;) {
    if (run_end <= i) {
      run_end = i + 1;
      while (run_end < size && data[run_end] == data[i]) ++run_end;
    }
    const size_t run_max = std::min(run_end - i, kMaxRun);
    const size_t copy_max = copies[i] ? (copies[i] >> 11) + kMinCopy : 0;
    // Of equally short codings take the longest step: fewer sequences expand faster.
    size_t step = 0;
    for (size_t k = std::max(run_max, copy_max); k >= 2 && !step; --k) {
      const bool reachable = k <= run_max || (k >= kMinCopy && k <= copy_max);
      if (reachable && cost[i + k] + kSequenceCost == cost[i]) step = k;
    }
    if (step == 0) {
      out.push_back(data[i]);
      if (data[i] == kEscapeByte) out.push_back(0);
      i += 1;
    } else if (step <= run_max) {
      PutSequence(out, uint8_t(step), data[i]);
      i += step;
    } else {
      const size_t distance = copies[i] & 0x7FF;
      PutSequence(out, uint8_t(0x80 | ((step - kMinCopy) << 3) | (distance >> 8)), uint8_t(distance & 0xFF));
      i += step;
    }
  }
  return out;
}

std::vector<uint8_t> EncodeBlobIfShorter(const uint8_t* data, size_t size) {
  if (size >= (size_t(1) << 31)) throw std::length_error("record too large to code");
  if (size == 0) return {};
  // Below this the full search takes only microseconds.
  constexpr size_t kQuickLookFrom = size_t(1) << 10;
  if (size >= kQuickLookFrom) {
    const std::optional<size_t> coded_size = QuickCodedSize(data, size, size / 64);
    if (coded_size && !ShouldStoreCoded(*coded_size, size)) return {};
  }
  std::vector<uint8_t> coded = EncodeBlob(data, size);
  if (!ShouldStoreCoded(coded.size(), size)) coded.clear();
  return coded;
}

}  // namespace diascope
