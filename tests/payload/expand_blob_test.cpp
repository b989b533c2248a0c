#include "payload/expand_blob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace diascope {
namespace {

using Bytes = std::vector<uint8_t>;

// The scheme written as plainly as possible: one byte at a time.
int64_t ExpandBytewise(const Bytes& in, uint8_t* out, size_t out_size) {
  size_t i = 0, o = 0;
  while (i < in.size()) {
    const uint8_t b = in[i++];
    if (b != 0xDF) {
      if (o == out_size) return kExpandCorrupt;
      out[o++] = b;
      continue;
    }
    if (i == in.size()) return kExpandCorrupt;
    const uint8_t n = in[i++];
    if (n == 0) {
      if (o == out_size) return kExpandCorrupt;
      out[o++] = 0xDF;
      continue;
    }
    if (i == in.size()) return kExpandCorrupt;
    const uint8_t v = in[i++];
    if (n < 128) {
      for (int k = 0; k < n; ++k) {
        if (o == out_size) return kExpandCorrupt;
        out[o++] = v;
      }
    } else {
      const size_t len = (n >> 3) - 12, dist = ((n & 7) << 8) | v;
      if (dist == 0 || dist > o) return kExpandCorrupt;
      for (size_t k = 0; k < len; ++k) {
        if (o == out_size) return kExpandCorrupt;
        out[o] = out[o - dist];
        ++o;
      }
    }
  }
  return int64_t(o);
}

// Expands into a heap buffer of exactly out_size bytes, so ASan sees any overrun.
struct Expanded {
  int64_t result;
  Bytes bytes;  // the first result bytes, when result >= 0
};
Expanded Expand(const Bytes& in, size_t out_size) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[out_size]);
  const int64_t result = ExpandBlob(in.data(), in.size(), exact.get(), out_size);
  Expanded e{result, {}};
  if (result >= 0) e.bytes.assign(exact.get(), exact.get() + result);
  return e;
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Example {
  const char* name;
  Bytes in;
  Bytes out;
};

TEST(ExpandBlob, ExpandsTheSchemeExamples) {
  Bytes run127(127, 'v');
  Bytes far;  // 1792 + 0x2A = 1834 bytes of history, then a 19-byte copy from that far back
  for (int k = 0; k < 1834; ++k) far.push_back(uint8_t(k * 7 + k / 13));
  Bytes far_coded;
  for (uint8_t b : far) {
    far_coded.push_back(b);
    if (b == 0xDF) far_coded.push_back(0);
  }
  far_coded.insert(far_coded.end(), {0xDF, 0xFF, 0x2A});
  Bytes far_out = far;
  far_out.insert(far_out.end(), far.begin(), far.begin() + 19);

  const Example examples[] = {
      {"escaped literal", {0xDF, 0x00}, {0xDF}},
      {"run", {0x41, 0xDF, 0x05, 0x42}, Str("ABBBBB")},
      {"overlapping copy", {0x41, 0x42, 0x43, 0xDF, 0x80, 0x03}, Str("ABCABCA")},
      {"distance one", {0x41, 0xDF, 0x80, 0x01}, Str("AAAAA")},
      {"longest run", {0xDF, 0x7F, 'v'}, run127},
      {"longest copy from far back", far_coded, far_out},
      {"plain bytes", Str("hello"), Str("hello")},
      {"empty", {}, {}},
  };
  for (const auto& ex : examples) {
    SCOPED_TRACE(ex.name);
    const Expanded e = Expand(ex.in, ex.out.size());
    EXPECT_EQ(e.result, int64_t(ex.out.size()));
    EXPECT_EQ(e.bytes, ex.out);
  }
}

TEST(ExpandBlob, ShortDistancesRepeatTheirPatternAtEveryLength) {
  // Every distance below a word and every copy length, with and without room
  // for the word-wide path, against the one-byte-at-a-time rule.
  for (size_t dist = 1; dist <= 20; ++dist) {
    for (size_t len = 4; len <= 19; ++len) {
      for (size_t tail : {size_t(0), size_t(40)}) {
        Bytes in;
        for (size_t k = 0; k < dist; ++k) in.push_back(uint8_t('a' + k));
        in.insert(in.end(), {0xDF, uint8_t(0x80 | ((len - 4) << 3) | (dist >> 8)), uint8_t(dist & 0xFF)});
        in.insert(in.end(), tail, 'z');
        const size_t size = dist + len + tail;
        Bytes want(size);
        ASSERT_EQ(ExpandBytewise(in, want.data(), size), int64_t(size));
        const Expanded e = Expand(in, size);
        ASSERT_EQ(e.result, int64_t(size)) << dist << " " << len;
        EXPECT_EQ(e.bytes, want) << "distance " << dist << " length " << len << " tail " << tail;
      }
    }
  }
}

TEST(ExpandBlob, RowsOfShortCopiesCarryTheirPhase) {
  // Copies from the same short distance back to back, of every length in
  // turn, as a single-coloured stretch of pixels codes; ending at the buffer's
  // end at every offset within a word.
  for (size_t dist = 1; dist <= 9; ++dist) {
    for (size_t last = 4; last <= 11; ++last) {
      Bytes in;
      for (size_t k = 0; k < dist; ++k) in.push_back(uint8_t(0x10 * k + 1));
      size_t size = dist;
      auto copy = [&](size_t len) {
        in.insert(in.end(), {0xDF, uint8_t(0x80 | ((len - 4) << 3)), uint8_t(dist)});
        size += len;
      };
      for (int round = 0; round < 3; ++round) {
        for (size_t len = 4; len <= 19; ++len) copy(len);
      }
      copy(last);
      Bytes want(size);
      ASSERT_EQ(ExpandBytewise(in, want.data(), size), int64_t(size));
      const Expanded e = Expand(in, size);
      ASSERT_EQ(e.result, int64_t(size));
      EXPECT_EQ(e.bytes, want) << "distance " << dist << " last " << last;
    }
  }
}

TEST(ExpandBlob, AFartherCopyWithTheSameLowDistanceByteEndsTheShortStretch) {
  // DF 80 02 then DF 81 02: the last copy is from 0x102 back, not 2, so the
  // paths that take following short copies together must leave it alone,
  // after one short copy or a few of mixed lengths.
  Bytes history;  // 2100 varied bytes, so a copy from the wrong distance shows
  for (int k = 0; k < 2100; ++k) {
    history.push_back(uint8_t(k * 7 + k / 13));
    if (history.back() == 0xDF) history.push_back(0);
  }
  const std::vector<uint8_t> leading[] = {{0x80},       {0xF8},       {0x88, 0xB0},      {0x80, 0xF8},
                                         {0xF8, 0xF8}, {0x80, 0xF8, 0xA8}, {0xF8, 0xF8, 0x90}};
  for (size_t dist = 1; dist <= 7; ++dist) {
    for (const auto& firsts : leading) {
      for (uint8_t high : {uint8_t(1), uint8_t(7)}) {
        for (uint8_t second : {uint8_t(0x80), uint8_t(0xF8)}) {
          Bytes in = history;
          // Room after it for the stores that take whole rows at once.
          size_t size = 2100 + 200 + size_t(second >> 3) - 12;
          for (uint8_t first : firsts) {
            in.insert(in.end(), {0xDF, first, uint8_t(dist)});
            size += size_t(first >> 3) - 12;
          }
          in.insert(in.end(), {0xDF, uint8_t(second | high), uint8_t(dist)});
          in.insert(in.end(), 200, 'z');
          Bytes want(size);
          ASSERT_EQ(ExpandBytewise(in, want.data(), size), int64_t(size));
          const Expanded e = Expand(in, size);
          ASSERT_EQ(e.result, int64_t(size));
          const size_t differs = size_t(std::mismatch(want.begin(), want.end(), e.bytes.begin()).first - want.begin());
          EXPECT_EQ(differs, size) << "distance " << dist << " after " << firsts.size() << " copies then "
                                   << ((high << 8) | dist) << ", n " << int(second | high);
        }
      }
    }
  }
}

TEST(ExpandBlob, PixelRowsOfEveryLengthMatchTheBytewiseRule) {
  // A pixel, then rows of longest copies from 3 back of every count (across
  // the block sizes the fast path looks at), each ended by a shorter copy of
  // some length or by none, with more or less after it; then the same cut
  // short in the output or the input, which both must refuse alike.
  for (size_t longest = 0; longest <= 26; ++longest) {
    for (size_t last : {size_t(0), size_t(4), size_t(11), size_t(17), size_t(18)}) {
      for (size_t after : {size_t(0), size_t(7), size_t(300)}) {
        Bytes in = {0x12, 0x34, 0x56};
        for (size_t k = 0; k < longest; ++k) in.insert(in.end(), {0xDF, 0xF8, 0x03});
        if (last) in.insert(in.end(), {0xDF, uint8_t(0x80 | ((last - 4) << 3)), 0x03});
        // A second row right after, then plain bytes.
        in.insert(in.end(), {0xAB, 0xDF, 0xF8, 0x03, 0xDF, 0xF8, 0x03});
        for (size_t k = 0; k < after; ++k) in.push_back(uint8_t(k * 13));
        const size_t size = 3 + 19 * longest + last + 1 + 38 + after;
        for (size_t out_size : {size, size - 1}) {
          for (size_t in_size : {in.size(), in.size() - after - 1}) {
            const Bytes cut(in.begin(), in.begin() + ptrdiff_t(in_size));
            Bytes want(out_size);
            const int64_t want_result = ExpandBytewise(cut, want.data(), out_size);
            const Expanded e = Expand(cut, out_size);
            ASSERT_EQ(e.result, want_result) << longest << " " << last << " " << after << " " << out_size;
            if (want_result >= 0) {
              want.resize(size_t(want_result));
              EXPECT_EQ(e.bytes, want) << "longest " << longest << " last " << last << " after " << after;
            }
          }
        }
      }
    }
  }
}

TEST(ExpandBlob, RejectsCorruptInput) {
  struct Case {
    const char* name;
    Bytes in;
    size_t out_size;
  };
  const Case cases[] = {
      {"escape at the end", {0x41, 0xDF}, 10},
      {"run without its value", {0x41, 0xDF, 0x05}, 10},
      {"copy without its distance", {0x41, 0x42, 0x43, 0x44, 0xDF, 0x80}, 10},
      {"distance zero", {0x41, 0x42, 0x43, 0x44, 0xDF, 0x80, 0x00}, 10},
      {"distance before the start", {0x41, 0x42, 0xDF, 0x80, 0x03}, 10},
      {"copy at the very start", {0xDF, 0x80, 0x01}, 10},
      {"literals past the size", Str("abcdef"), 5},
      {"escaped literal past the size", {0x41, 0xDF, 0x00}, 1},
      {"run past the size", {0xDF, 0x7F, 0x41}, 126},
      {"copy past the size", {0x41, 0xDF, 0xF8, 0x01}, 19},
      {"anything into nothing", {0x41}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Expand(c.in, c.out_size).result, kExpandCorrupt);
  }
}

TEST(ExpandBlob, ReportsShortOutputAndStopsAtTheExactSize) {
  // Fewer bytes than the buffer: the count says so; the caller compares it.
  EXPECT_EQ(Expand({0x41, 0xDF, 0x05, 0x42}, 100).result, 6);
  // Exactly filling the buffer with each kind of sequence is fine.
  EXPECT_EQ(Expand({0x41, 0xDF, 0xF8, 0x01}, 20).result, 20);
  EXPECT_EQ(Expand({0xDF, 0x7F, 0x41}, 127).result, 127);
}

TEST(ExpandBlob, MatchesTheBytewiseRuleOnRandomStreams) {
  // Random token streams with literal spans of every width, near the end of
  // the buffer too (the careful tail), including corrupt ones.
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    Bytes in;
    const int tokens = int(rng() % 40);
    for (int t = 0; t < tokens; ++t) {
      switch (rng() % 5) {
        case 0:
          for (int k = int(rng() % 40); k > 0; --k) in.push_back(uint8_t(rng() % 255));  // no 0xDF
          break;
        case 1: in.insert(in.end(), {0xDF, 0x00}); break;
        case 2: in.insert(in.end(), {0xDF, uint8_t(1 + rng() % 127), uint8_t(rng())}); break;
        case 3: in.insert(in.end(), {0xDF, uint8_t(0x80 | (rng() % 128)), uint8_t(rng() % 64)}); break;
        default: in.push_back(uint8_t(rng())); break;
      }
    }
    if (rng() % 4 == 0 && !in.empty()) in.pop_back();
    const size_t out_size = rng() % 2 ? 4096 : rng() % 600;
    Bytes want(out_size);
    const int64_t expect = ExpandBytewise(in, want.data(), out_size);
    const Expanded e = Expand(in, out_size);
    ASSERT_EQ(e.result, expect) << "round " << round;
    if (expect >= 0) {
      want.resize(size_t(expect));
      ASSERT_EQ(e.bytes, want) << "round " << round;
    }
  }
}

TEST(ExpandBlob, MaxExpandedSizeBoundsEveryStoredSize) {
  EXPECT_EQ(MaxExpandedSize(0), 0u);
  EXPECT_EQ(MaxExpandedSize(2), 2u);
  EXPECT_EQ(MaxExpandedSize(3), 127u);
  EXPECT_EQ(MaxExpandedSize(7), 255u);
  // Runs of 127 are the densest coding: the bound is reached and is tight.
  const Bytes in = {0xDF, 0x7F, 1, 0xDF, 0x7F, 2, 'x'};
  EXPECT_EQ(Expand(in, size_t(MaxExpandedSize(in.size()))).result, int64_t(MaxExpandedSize(in.size())));
  EXPECT_EQ(MaxExpandedSize(uint64_t(0xFFFFFFFF)), uint64_t(0xFFFFFFFF) / 3 * 127);
}

}  // namespace
}  // namespace diascope
