#pragma once
// The compositor's inner loops over one row of 32-bit pixels, four pixels at a
// time (SSE2, which every x86-64 processor has), the rest one by one with the
// same arithmetic, so a pixel's value never depends on where a row starts.
#include <cstdint>
#include <vector>

namespace diascope {

// One source column or row and the weight (0..256) of the one after it.
struct Tap {
  int32_t index;
  int32_t next;
  uint32_t weight;
};

// dst = src, for rows of a frame: the same speed wherever the C runtime's own
// copy is slower.
void CopyPixels(uint32_t* dst, const uint32_t* src, int32_t count);

// out = src * a + below * (255 - a), per 8-bit channel, rounded; out may be below.
void BlendPixels(uint32_t* out, const uint32_t* below, const uint32_t* src, int32_t count, uint8_t opacity);

// out = upper * (256 - w) + lower * w, per channel, w in 0..256, rounded down.
// ahead, if not null, is count pixels the next call reads (the next row's
// source), fetched into the cache meanwhile: the processor's own fetching
// of a row stops at each memory page and starts again late.
void MixRows(uint32_t* out, const uint32_t* upper, const uint32_t* lower, int32_t count, uint32_t w,
             const uint32_t* ahead = nullptr);

// A destination column drawn from two neighbouring source columns: index and
// the one after it, weighed (256 - w) and w.
struct ColumnTap {
  int32_t index;
  uint32_t weights;  // (256 - w) | w << 16
};

// The same mix from tap, which must not be at a one-pixel picture's only
// column: a tap held at the last column is moved to weigh the one before it
// not at all, which gives the same pixel.
ColumnTap ColumnTapOf(const Tap& tap);

// Eight destination columns from taps close enough together (a scale near 1)
// to be drawn from two windows of eight source pixels each, instead of a load
// for each pixel: the taps laid out as the AVX2 loop takes them.
struct ColumnGroup {
  int32_t from[2];    // each half's window in the row; from[0] < 0: drawn tap by tap
  int32_t picks[8];   // each lane's pixel in the first window, and above bit 3 in the second
  uint16_t keep[32];  // 256 - w per channel, in the order the channels are widened
};

// groups for taps[0..count) over a row of row_length pixels, one per eight
// taps, where the processor has AVX2; none elsewhere.
void AddColumnGroups(std::vector<ColumnGroup>& groups, const ColumnTap* taps, int32_t count, int32_t row_length);

// out[x] = row[taps[x].index] mixed with the pixel after it, as MixRows does
// per channel; the top byte of each result is 0. row holds the pixel after
// each tap's. groups, if not null, are AddColumnGroups' for the same taps.
void MixColumns(uint32_t* out, const uint32_t* row, const ColumnTap* taps, int32_t count,
                const ColumnGroup* groups = nullptr);

}  // namespace diascope
