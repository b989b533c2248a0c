/*
 * Does the row loops of pixel_rows.cpp eight pixels at a time. Each loop handles only whole eights
 * and returns how many pixels it wrote, leaving the rest to its caller. HasAvx2() must have
 * returned true before any of the others is called, as a processor without these instructions
 * faults on them. Most of the shuffling is there because the unpack and pack instructions work
 * within each 128-bit half of a register instead of across it.
 */
#include "saver/pixel_rows_avx2.h"

#include <immintrin.h>

namespace diascope {
namespace {

// Turns the instructions on function by function, so the rest of the program still runs on
// processors without them. A function using these intrinsics needs the mark, or it does not
// compile.
#define DIASCOPE_AVX2 __attribute__((target("avx2")))

// keep and take add up to 256 in each lane, so the sum stays within 65280 and fits 16 bits
// unsigned.
DIASCOPE_AVX2 inline __m256i Weigh(__m256i a, __m256i keep, __m256i b, __m256i take) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, keep), _mm256_mullo_epi16(b, take)), 8);
}

// x / 255 rounded on 16-bit lanes, as pixel_rows.cpp's Div255.
DIASCOPE_AVX2 inline __m256i Div255(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Destination pixels x and x + 1: each one's four channel sums in its own half.
DIASCOPE_AVX2 inline __m256i MixTwo(const uint32_t* row, const ColumnTap* taps, int32_t x) {
  // Two pixel pairs' bytes as (a, b) per channel: the first pair's, then the second's.
  const __m128i sides = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  // Two taps load as index, weights, index, weights; elements 1 and 3 are the weights, each
  // repeated over the half that holds its pixel.
  const __m256i spread = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  // Each load takes a tap's pixel and the one after it, eight bytes in all, so index + 1 must lie
  // in the row.
  const __m128i pairs = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[x].index)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[x + 1].index)));
  // Widening sends the first pair's bytes to the low half and the second's to the high half, in
  // line with the weights.
  const __m256i wide = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(pairs, sides));
  const __m256i weights = _mm256_permutevar8x32_epi32(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + x))), spread);
  // Adds a * (256 - w) and b * w for each channel into a 32-bit sum, so the shift leaves 0 to 255.
  return _mm256_srli_epi32(_mm256_madd_epi16(wide, weights), 8);
}

// The order of the fields counts as much as the size: weights has to stay the second of the two.
static_assert(sizeof(ColumnTap) == 8, "two taps' weights are read as one 16-byte load");

}  // namespace

bool HasAvx2() {
  // The compiler's check asks the system too whether it keeps the wide registers.
  return __builtin_cpu_supports("avx2");
}

DIASCOPE_AVX2 int32_t BlendPixelsAvx2(uint32_t* out, const uint32_t* below, const uint32_t* src, int32_t count,
                                      uint8_t opacity) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a = _mm256_set1_epi16(opacity);
  const __m256i b = _mm256_set1_epi16(int16_t(255 - opacity));
  int32_t x = 0;
  // As in the SSE2 loop, both sources are read before the store, so out may be below.
  for (; x + 8 <= count; x += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x));
    // lo gets pixels 0 1 4 5 and hi gets 2 3 6 7; the pack puts them back in order.
    const __m256i lo = Div255(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a),
                                               _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), b)));
    const __m256i hi = Div255(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a),
                                               _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), b)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
  }
  // A multiple of eight: for a count of 21 it is 16, and the caller draws the other five.
  return x;
}

DIASCOPE_AVX2 int32_t MixRowsAvx2(uint32_t* __restrict out, const uint32_t* __restrict upper,
                                  const uint32_t* __restrict lower, int32_t count, uint32_t w,
                                  const uint32_t* __restrict ahead) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i keep = _mm256_set1_epi16(int16_t(256 - w));
  const __m256i take = _mm256_set1_epi16(int16_t(w));
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    // A prefetch is only a hint and does not fault, even on an address past the row's end.
    _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + x));
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + x));
    // Unpacking and packing both stay within each 128-bit half, so the pixels
    // keep their order.
    const __m256i lo = Weigh(_mm256_unpacklo_epi8(u, zero), keep, _mm256_unpacklo_epi8(l, zero), take);
    const __m256i hi = Weigh(_mm256_unpackhi_epi8(u, zero), keep, _mm256_unpackhi_epi8(l, zero), take);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
  }
  return x;
}

DIASCOPE_AVX2 int32_t MixColumnsAvx2(uint32_t* __restrict out, const uint32_t* __restrict row,
                                     const ColumnTap* __restrict taps, int32_t count) {
  // Element k names the packed place of pixel k: pixel 1 lies at 4, the start of the high half,
  // and pixel 2 at 1.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    // Halves hold pixels 0 2 4 6 and 1 3 5 7 after packing.
    const __m256i even_odd =
        _mm256_packus_epi16(_mm256_packs_epi32(MixTwo(row, taps, x), MixTwo(row, taps, x + 2)),
                            _mm256_packs_epi32(MixTwo(row, taps, x + 4), MixTwo(row, taps, x + 6)));
    // The mask clears the top byte, as the other column loops do.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_and_si256(_mm256_permutevar8x32_epi32(even_odd, order), colour));
  }
  return x;
}

// Draws eight pixels from two loads of the row and two permutes, where MixColumnsAvx2() needs a
// load for each pixel. It relies on AddColumnGroups() having checked that all picks lie inside
// their windows and the windows inside the row.
DIASCOPE_AVX2 int32_t MixColumnGroupsAvx2(uint32_t* __restrict out, const uint32_t* __restrict row,
                                          const ColumnTap* __restrict taps, const ColumnGroup* __restrict groups,
                                          int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  // A group stores only 256 - w; the other weight is 256 minus that.
  const __m256i whole = _mm256_set1_epi16(256);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    // One group for each eight taps, counted from the first tap passed in.
    const ColumnGroup& g = groups[x / 8];
    if (g.from[0] < 0) {
      // Given exactly eight taps it writes all eight pixels, so its result is not needed. The row
      // is passed unmoved, as the taps index from its start.
      MixColumnsAvx2(out + x, row, taps + x, 8);
      continue;
    }
    // The permute looks only at the low three bits of each element, so the second window's picks
    // above them do no harm here; the shift by 3 brings those down for the second load.
    const __m256i picks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.picks));
    // Each half's four pixels, then the four after them.
    const __m256i first = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + g.from[0])), picks);
    const __m256i second = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + g.from[1])), _mm256_srli_epi32(picks, 3));
    // 0x20 joins the low halves, the eight taps' own pixels, and 0x31 the high halves, the pixel
    // after each.
    const __m256i a = _mm256_permute2x128_si256(first, second, 0x20);
    const __m256i b = _mm256_permute2x128_si256(first, second, 0x31);
    // The first 16 weights belong to lanes 0 1 4 5 and the rest to 2 3 6 7, just as the unpacks
    // below lay out the pixels.
    const __m256i keep_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.keep));
    const __m256i keep_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.keep + 16));
    const __m256i lo = Weigh(_mm256_unpacklo_epi8(a, zero), keep_lo, _mm256_unpacklo_epi8(b, zero),
                             _mm256_sub_epi16(whole, keep_lo));
    const __m256i hi = Weigh(_mm256_unpackhi_epi8(a, zero), keep_hi, _mm256_unpackhi_epi8(b, zero),
                             _mm256_sub_epi16(whole, keep_hi));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
  }
  return x;
}

#undef DIASCOPE_AVX2

}  // namespace diascope
