#include "studio/drag_scroll.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

TEST(DragScrollRows, ScrollsAtAndBeyondAnEdgeFasterFurtherOut) {
  // Rows shown from 100 to 400, 40 pixels each: each edge reaches 20 in.
  const struct {
    int32_t y, rows;
  } cases[] = {
      {119, -1}, {100, -1}, {80, -1}, {79, -2}, {40, -2}, {39, -3}, {-1000, -5},  // the top, and above
      {120, 0},  {250, 0},  {379, 0},                                             // clear of both
      {380, 1},  {400, 1},  {419, 1}, {420, 2}, {459, 2}, {460, 3}, {5000, 5},    // the bottom, and below
  };
  for (const auto& c : cases) EXPECT_EQ(DragScrollRows(c.y, 100, 400, 40), c.rows) << c.y;
}

TEST(DragScrollRows, ScrollsNothingWithoutRows) {
  EXPECT_EQ(DragScrollRows(0, 100, 400, 0), 0);    // an empty list
  EXPECT_EQ(DragScrollRows(0, 100, 100, 40), 0);   // no room for rows
}

}  // namespace
}  // namespace diascope
