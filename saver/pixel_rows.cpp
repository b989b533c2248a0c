/*
 * Blends, copies and mixes rows of pixels, the steps from which scaled and faded frames are built.
 * The blending and mixing functions first let their AVX2 counterpart do as many whole eights as
 * fit, move on by the count it returns, and finish with SSE2 fours and single pixels. For
 * horizontal scaling, ColumnTapOf() turns source positions into taps, AddColumnGroups() may
 * prepare these for the faster AVX2 loop, and MixColumns() consumes both; the groups must come
 * from the same taps, starting at the same one.
 */
#include "saver/pixel_rows.h"

#include <emmintrin.h>

#include "saver/pixel_rows_avx2.h"

namespace diascope {
namespace {

// x / 255 rounded, for x up to 255 * 255 + 127: no division in the loop.
inline uint32_t Div255(uint32_t x) {
  // The 128 rounds to nearest, and adding x >> 8 makes up for dividing by 256 instead of 255:
  // 65025 becomes 65153, then 65407, and gives 255.
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The same on eight 16-bit lanes: every step stays below 2^16.
inline __m128i Div255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// (a * ka + b * kb) >> 8 on 16-bit lanes, for ka + kb at most 256.
inline __m128i Weigh(__m128i a, __m128i ka, __m128i b, __m128i kb) {
  // The sum reaches at most 255 * 256 = 65280, which fits an unsigned lane; the shift must be the
  // logical one, as the top bit may be set.
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, ka), _mm_mullo_epi16(b, kb)), 8);
}

// Unaligned access, since a row or a part of it may start at any pixel.
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

void BlendPixels(uint32_t* out, const uint32_t* below, const uint32_t* src, int32_t count, uint8_t opacity) {
  const int32_t wide = HasAvx2() ? BlendPixelsAvx2(out, below, src, count, opacity) : 0;
  out += wide;
  below += wide;
  src += wide;
  count -= wide;
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(opacity);
  const __m128i b = _mm_set1_epi16(int16_t(255 - opacity));
  int32_t x = 0;
  // Each four are loaded before they are stored, which is what lets out be the same row as below.
  for (; x + 4 <= count; x += 4) {
    const __m128i s = Load(src + x);
    const __m128i d = Load(below + x);
    const __m128i lo = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), b)));
    const __m128i hi = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a),
                                            _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), b)));
    // The lanes hold at most 255 by now, so the saturating pack changes nothing.
    Store(out + x, _mm_packus_epi16(lo, hi));
  }
  for (; x < count; ++x) {
    uint32_t blended = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t s = (src[x] >> shift) & 0xFF;
      const uint32_t d = (below[x] >> shift) & 0xFF;
      // For example 200 over 100 at opacity 51: 10200 + 20400 = 30600, which gives 120.
      blended |= Div255(s * opacity + d * (255u - opacity)) << shift;
    }
    out[x] = blended;
  }
}

void CopyPixels(uint32_t* __restrict dst, const uint32_t* __restrict src, int32_t count) {
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m128i a = Load(src + x);
    const __m128i b = Load(src + x + 4);
    Store(dst + x, a);
    Store(dst + x + 4, b);
  }
  for (; x < count; ++x) dst[x] = src[x];
}

void MixRows(uint32_t* __restrict out, const uint32_t* __restrict upper, const uint32_t* __restrict lower,
             int32_t count, uint32_t w, const uint32_t* ahead) {
  // With a row to point at in any case, the loops can prefetch without a test.
  if (ahead == nullptr) ahead = lower;
  const int32_t wide = HasAvx2() ? MixRowsAvx2(out, upper, lower, count, w, ahead) : 0;
  out += wide;
  upper += wide;
  lower += wide;
  ahead += wide;
  count -= wide;
  const __m128i zero = _mm_setzero_si128();
  // The weights add up to 256, so w = 0 gives upper and w = 256 gives lower exactly.
  const __m128i keep = _mm_set1_epi16(int16_t(256 - w));
  const __m128i take = _mm_set1_epi16(int16_t(w));
  int32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
    const __m128i u = Load(upper + x);
    const __m128i l = Load(lower + x);
    const __m128i lo = Weigh(_mm_unpacklo_epi8(u, zero), keep, _mm_unpacklo_epi8(l, zero), take);
    const __m128i hi = Weigh(_mm_unpackhi_epi8(u, zero), keep, _mm_unpackhi_epi8(l, zero), take);
    Store(out + x, _mm_packus_epi16(lo, hi));
  }
  for (; x < count; ++x) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // 100 above 200 with w = 64: (19200 + 12800) >> 8 = 125.
      mixed |= ((((upper[x] >> shift) & 0xFF) * (256 - w) + ((lower[x] >> shift) & 0xFF) * w) >> 8) << shift;
    }
    out[x] = mixed;
  }
}

ColumnTap ColumnTapOf(const Tap& tap) {
  // MixColumns() loads the pixel after the index too, which at the last column would lie outside
  // the row. A tap at 9 of 10 columns becomes index 8 with weights 0 and 256.
  if (tap.next == tap.index && tap.index > 0) return ColumnTap{tap.index - 1, 256u << 16};
  return ColumnTap{tap.index, (256 - tap.weight) | tap.weight << 16};
}

void AddColumnGroups(std::vector<ColumnGroup>& groups, const ColumnTap* taps, int32_t count, int32_t row_length) {
  // MixColumns() does not look at groups without AVX2, so none are made.
  if (!HasAvx2()) return;
  // Up to seven taps left at the end get no group; MixColumns() draws them from the taps
  // themselves.
  for (int32_t x = 0; x + 8 <= count; x += 8) {
    ColumnGroup group{};
    for (int half = 0; half < 2; ++half) {
      const ColumnTap* t = taps + x + 4 * half;
      // Each half's window starts at its first tap, so a later tap that points further left does
      // not fit.
      group.from[half] = t[0].index;
      for (int j = 0; j < 4; ++j) {
        const int32_t pick = t[j].index - t[0].index;
        // Each tap's pixel and the one after it inside the window, and the
        // window inside the row.
        if (pick < 0 || pick + 1 > 7 || t[0].index + 8 > row_length) {
          // One tap that does not fit sends all eight to the tap-by-tap path, even from the second
          // half, which writes only from[1].
          group.from[0] = -1;
          continue;
        }
        // Both windows' picks share a number, three bits each: 2 in the first and 5 in the second
        // make 2 | 5 << 3 = 42.
        group.picks[j] |= pick << (3 * half);
        group.picks[j + 4] |= (pick + 1) << (3 * half);
        // The lanes of eight pixels widened in two: 0 1 4 5, then 2 3 6 7.
        const int32_t lane = 4 * half + j;
        // Lanes 0 1 4 5 start at 0 4 8 12 and lanes 2 3 6 7 at 16 20 24 28. The AVX2 loop unpacks
        // in this order, so the two must change together.
        const int32_t at = (lane & 2 ? 16 : 0) + (lane & 4 ? 8 : 0) + (lane & 1 ? 4 : 0);
        for (int channel = 0; channel < 4; ++channel) group.keep[at + channel] = uint16_t(t[j].weights & 0xFFFF);
      }
    }
    groups.push_back(group);
  }
}

void MixColumns(uint32_t* __restrict out, const uint32_t* __restrict row, const ColumnTap* __restrict taps,
                int32_t count, const ColumnGroup* groups) {
  const int32_t wide = !HasAvx2()        ? 0
                       : groups != nullptr ? MixColumnGroupsAvx2(out, row, taps, groups, count)
                                           : MixColumnsAvx2(out, row, taps, count);
  // row stays where it is, because the taps' indexes count from its start.
  out += wide;
  taps += wide;
  count -= wide;
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  // A pixel and the one after it, channel by channel side by side, times
  // their weights: the four channels' sums.
  auto mix = [&](const ColumnTap& t) {
    // Eight bytes are exactly the two pixels to mix.
    const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + t.index));
    const __m128i sides = _mm_unpacklo_epi8(_mm_unpacklo_epi8(pair, _mm_srli_si128(pair, 4)), zero);
    // The low half of weights meets the first pixel's channel and the high half the second's, and
    // madd adds the two products.
    return _mm_srli_epi32(_mm_madd_epi16(sides, _mm_set1_epi32(int32_t(t.weights))), 8);
  };
  int32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i lo = _mm_packs_epi32(mix(taps[x]), mix(taps[x + 1]));
    const __m128i hi = _mm_packs_epi32(mix(taps[x + 2]), mix(taps[x + 3]));
    Store(out + x, _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
  }
  for (; x < count; ++x) {
    const uint32_t a = row[taps[x].index];
    const uint32_t b = row[taps[x].index + 1];
    const uint32_t keep = taps[x].weights & 0xFFFF;
    const uint32_t take = taps[x].weights >> 16;
    // Two channels go through one multiplication: each sum is at most 0xFF00, so the lower one
    // never runs into the one 16 bits above it, and the mask below drops the fractions.
    const uint32_t rb = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * take) >> 8;
    const uint32_t g = ((a & 0x00FF00) * keep + (b & 0x00FF00) * take) >> 8;
    out[x] = (rb & 0xFF00FF) | (g & 0x00FF00);
  }
}

}  // namespace diascope
