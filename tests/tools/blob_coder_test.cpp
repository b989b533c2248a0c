#include "tools/lib/blob_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "payload/expand_blob.h"

namespace diascope {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Decode(const Bytes& coded, size_t size) {
  Bytes out(size);
  const int64_t n = ExpandBlob(coded.data(), coded.size(), out.data(), size);
  EXPECT_EQ(n, int64_t(size));
  return out;
}

// The shortest coded length by trying every sequence the scheme has at every
// position: each run length, and each copy length at each distance.
size_t ShortestByExhaustion(const Bytes& d) {
  const size_t n = d.size();
  std::vector<size_t> best(n + 1, 0);
  for (size_t i = n; i-- > 0;) {
    size_t b = best[i + 1] + (d[i] == 0xDF ? 2 : 1);
    for (size_t k = 1; k <= 127 && i + k <= n && d[i + k - 1] == d[i]; ++k) b = std::min(b, 3 + best[i + k]);
    for (size_t dist = 1; dist <= std::min<size_t>(i, 2047); ++dist) {
      size_t same = 0;  // bytes equal to those dist back
      while (same < 19 && i + same < n && d[i + same] == d[i + same - dist]) ++same;
      for (size_t len = 4; len <= same; ++len) b = std::min(b, 3 + best[i + len]);
    }
    best[i] = b;
  }
  return best[0];
}

Bytes RandomBytes(std::mt19937& rng, size_t n, const Bytes& alphabet) {
  Bytes b(n);
  for (auto& x : b) x = alphabet[rng() % alphabet.size()];
  return b;
}

TEST(EncodeBlob, IsAsShortAsAnExhaustiveSearchOnSmallInputs) {
  std::mt19937 rng(11);
  const Bytes alphabets[] = {{'a', 'b'}, {'a', 'b', 0xDF}, {0xDF, 0x00}, {'x', 'y', 'z', 'w'}};
  for (int round = 0; round < 3000; ++round) {
    const Bytes& alphabet = alphabets[round % 4];
    Bytes data = RandomBytes(rng, rng() % 70, alphabet);
    if (round % 3 == 0 && !data.empty()) {  // long equal stretches too
      data.insert(data.begin() + rng() % data.size(), 100 + rng() % 60, data[0]);
    }
    if (round % 3 == 1 && data.size() > 10) {  // a short motif repeated, so long copies pay
      const size_t period = 2 + rng() % 8;
      for (size_t k = period; k < data.size(); ++k) data[k] = rng() % 16 ? data[k - period] : alphabet[0];
    }
    const Bytes coded = EncodeBlob(data.data(), data.size());
    ASSERT_EQ(coded.size(), ShortestByExhaustion(data)) << "round " << round;
    ASSERT_EQ(Decode(coded, data.size()), data) << "round " << round;
  }
}

TEST(EncodeBlob, ReachesBackExactlyToTheWindowEdge) {
  // One 19-byte phrase repeated after a gap of unrepeated bytes: from 2047
  // bytes back it can be copied, from 2048 it cannot.
  std::mt19937 rng(3);
  for (size_t distance : {size_t(2046), size_t(2047), size_t(2048)}) {
    Bytes data;
    for (size_t k = 0; k < distance; ++k) data.push_back(uint8_t(k < 19 ? 'a' + k : 0x80 + rng() % 0x40));
    data.insert(data.end(), data.begin(), data.begin() + 19);
    const Bytes coded = EncodeBlob(data.data(), data.size());
    EXPECT_EQ(coded.size(), ShortestByExhaustion(data)) << distance;
    EXPECT_EQ(Decode(coded, data.size()), data) << distance;
  }
}

TEST(EncodeBlob, CodesKnownShapesMinimally) {
  struct Case {
    const char* name;
    Bytes data;
    Bytes coded;
  };
  const Bytes five_a(5, 'A');
  const Case cases[] = {
      {"empty", {}, {}},
      {"escape byte", {0xDF}, {0xDF, 0x00}},
      {"two escape bytes as a run", {0xDF, 0xDF}, {0xDF, 0x02, 0xDF}},
      {"overlapping copy", {'A', 'B', 'C', 'A', 'B', 'C', 'A'}, {'A', 'B', 'C', 0xDF, 0x80, 0x03}},
      {"equal bytes as one run", five_a, {0xDF, 0x05, 'A'}},
      {"short text", {'h', 'i'}, {'h', 'i'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeBlob(c.data.data(), c.data.size()), c.coded);
  }
}

// Stand-ins for what records hold.
Bytes ClipArtRows(std::mt19937& rng, size_t width, size_t height) {
  Bytes b;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width;) {
      const uint8_t c[3] = {uint8_t(rng()), uint8_t(rng() % 3 ? 0xDF : rng()), uint8_t(rng())};
      for (size_t span = std::min<size_t>(width - x, 1 + rng() % 90); span > 0; --span, ++x) b.insert(b.end(), c, c + 3);
    }
  }
  return b;
}

TEST(EncodeBlob, RoundTripsVariedData) {
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    Bytes data;
  };
  Bytes runs;
  while (runs.size() < 50000) runs.insert(runs.end(), 1 + rng() % 400, uint8_t(rng() % 3 ? 0xDF : rng()));
  std::string text;
  const char* words[] = {"slide ", "show ", "picture ", "the ", "a ", "screen ", "saver\r\n"};
  while (text.size() < 40000) text += words[rng() % 7];
  Bytes pattern;
  for (size_t k = 0; k < 30000; ++k) pattern.push_back(uint8_t("abcXYZ\xDF"[(k % 7 + k / 5000) % 7]));
  Bytes all_escapes(3000, 0xDF);
  all_escapes.insert(all_escapes.end(), {0xDF, 0x00, 0xDF, 0x80, 0x01});
  const Case cases[] = {
      {"random", RandomBytes(rng, 100000, [] { Bytes a; for (int k = 0; k < 256; ++k) a.push_back(uint8_t(k)); return a; }())},
      {"runs", runs},
      {"text", Bytes(text.begin(), text.end())},
      {"overlapping patterns", pattern},
      {"escape-heavy", RandomBytes(rng, 20000, {0xDF, 0xDF, 0xDF, 0x00, 0x80, 0x01})},
      {"all escapes", all_escapes},
      {"clip-art rows", ClipArtRows(rng, 640, 120)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes coded = EncodeBlob(c.data.data(), c.data.size());
    EXPECT_EQ(Decode(coded, c.data.size()), c.data);
    // Never longer than writing every byte as a literal.
    const size_t literal = c.data.size() + size_t(std::count(c.data.begin(), c.data.end(), uint8_t(0xDF)));
    EXPECT_LE(coded.size(), literal);
  }
}

Bytes CodedIfShorterByFullSearch(const Bytes& data) {
  Bytes coded = EncodeBlob(data.data(), data.size());
  return coded.size() < data.size() ? coded : Bytes{};
}

TEST(EncodeBlobIfShorter, DecidesAsTheFullSearchDoes) {
  // Unrepeated bytes whose escape bytes cost about as much as a few planted
  // copies save, so the decision falls both ways; copies sit at the window's
  // edge and just beyond it too.
  std::mt19937 rng(17);
  int coded_cases = 0, plain_cases = 0;
  for (int round = 0; round < 48; ++round) {
    Bytes data(70000);
    for (auto& x : data) x = uint8_t(rng() % 0xDF);
    for (int k = 20 + rng() % 60; k > 0; --k) data[rng() % data.size()] = 0xDF;
    const int planted = round % 12;
    for (int k = 0; k < planted; ++k) {
      const size_t length = 4 + rng() % 16;
      const size_t distance = k == 0 ? 2047 + round % 2 : 1 + rng() % 2047;
      const size_t at = distance + rng() % (data.size() - distance - length);
      std::copy_n(data.begin() + (at - distance), length, data.begin() + at);
    }
    const Bytes expected = CodedIfShorterByFullSearch(data);
    ASSERT_EQ(EncodeBlobIfShorter(data.data(), data.size()), expected) << "round " << round;
    ++(expected.empty() ? plain_cases : coded_cases);
  }
  EXPECT_GT(coded_cases, 5);
  EXPECT_GT(plain_cases, 5);

  // One 19-byte copy saves 16 bytes; escape bytes elsewhere cost one each, so
  // with 15 of them coding is one byte shorter and with 16 it is not.
  for (const size_t distance : {size_t(19), size_t(2047), size_t(2048)}) {
    for (const int escapes : {15, 16}) {
      Bytes data(70000);
      for (auto& x : data) x = uint8_t(rng() % 0xDF);  // no escape bytes yet
      for (size_t k = 1; k < data.size(); ++k) if (data[k] == data[k - 1]) data[k] ^= 1;
      const size_t at = 30000;
      std::copy_n(data.begin() + (at - distance), 19, data.begin() + at);
      for (int k = 0; k < escapes; ++k) data[100 + 500 * k] = 0xDF;
      const bool shorter = distance <= 2047 && escapes == 15;
      const Bytes expected = CodedIfShorterByFullSearch(data);
      ASSERT_EQ(!expected.empty(), shorter) << distance << " " << escapes;
      EXPECT_EQ(EncodeBlobIfShorter(data.data(), data.size()), expected) << distance << " " << escapes;
    }
  }

  // Repetitive data, where the quick look gives way to the full search.
  std::string text;
  const char* words[] = {"slide ", "show ", "picture ", "screen ", "saver\r\n"};
  while (text.size() < 80000) text += words[rng() % 5];
  const Bytes cases[] = {Bytes(text.begin(), text.end()), ClipArtRows(rng, 320, 80), Bytes(70000, 0xDF), Bytes{1, 2, 3},
                         Bytes{}};
  for (const Bytes& data : cases) EXPECT_EQ(EncodeBlobIfShorter(data.data(), data.size()), CodedIfShorterByFullSearch(data));
}

TEST(ShouldStoreCoded, OnlyStrictlyShorterCodingIsStored) {
  EXPECT_TRUE(ShouldStoreCoded(3, 127));
  EXPECT_TRUE(ShouldStoreCoded(99, 100));
  EXPECT_FALSE(ShouldStoreCoded(100, 100));  // equal sizes mean uncoded
  EXPECT_FALSE(ShouldStoreCoded(101, 100));
  EXPECT_FALSE(ShouldStoreCoded(0, 0));
}

}  // namespace
}  // namespace diascope
