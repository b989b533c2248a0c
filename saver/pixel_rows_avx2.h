#pragma once
// The busiest of the compositor's loops eight pixels at a time, for the
// processors that have AVX2: the same arithmetic as pixel_rows.h, so a frame
// is the same on every processor. Each draws whole groups of eight from the
// row's start and returns how many pixels it drew; the caller draws the rest.
#include <cstdint>

#include "saver/pixel_rows.h"

namespace diascope {

bool HasAvx2();

int32_t BlendPixelsAvx2(uint32_t* out, const uint32_t* below, const uint32_t* src, int32_t count, uint8_t opacity);

int32_t MixRowsAvx2(uint32_t* out, const uint32_t* upper, const uint32_t* lower, int32_t count, uint32_t w,
                    const uint32_t* ahead);

int32_t MixColumnsAvx2(uint32_t* out, const uint32_t* row, const ColumnTap* taps, int32_t count);

// The same from each eight columns' group, those not drawn from windows tap by tap.
int32_t MixColumnGroupsAvx2(uint32_t* out, const uint32_t* row, const ColumnTap* taps, const ColumnGroup* groups,
                            int32_t count);

}  // namespace diascope
