#include "platform/grid_gap.h"

#include <gtest/gtest.h>

#include <vector>

namespace diascope {
namespace {

// Five cells 100 wide and 120 tall, three to a row with 20 between, the rows
// 140 apart.
std::vector<Rect> FiveCells() {
  std::vector<Rect> cells;
  for (int i = 0; i < 5; ++i) {
    const int left = 10 + (i % 3) * 120, top = 10 + (i / 3) * 140;
    cells.push_back(Rect{left, top, left + 100, top + 120});
  }
  return cells;
}

TEST(GridGap, APointGoesToTheGapNearestItInItsRow) {
  const struct {
    int x, y;
    size_t gap;
  } cases[] = {
      {15, 50, 0},    {59, 50, 0},   {61, 50, 1},   {185, 50, 2},   // halves of the first row's cells
      {355, 50, 3},   {900, 50, 3},  {5, 0, 0},                      // past its last, above every row
      {100, 135, 1},                                                 // between the rows: the upper one
      {15, 200, 3},   {250, 200, 5}, {500, 200, 5},                 // the short last row
      {60, 400, 5},                                                  // below every row
  };
  for (const auto& c : cases) EXPECT_EQ(GridGapAt(FiveCells(), c.x, c.y), c.gap) << c.x << "," << c.y;
  EXPECT_EQ(GridGapAt({}, 10, 10), 0u);
}

TEST(GridGap, TheMarkStandsBetweenNeighboursOrAtTheRowsEnd) {
  const std::vector<Rect> cells = FiveCells();
  EXPECT_EQ(GridGapMark(cells, 1, 4), (Rect{118, 10, 122, 130}));   // between the first two
  EXPECT_EQ(GridGapMark(cells, 3, 4), (Rect{8, 150, 12, 270}));     // a row's first: at its left
  EXPECT_EQ(GridGapMark(cells, 5, 4), (Rect{228, 150, 232, 270}));  // after the last
  EXPECT_TRUE(GridGapMark({}, 0, 4).IsEmpty());
}

}  // namespace
}  // namespace diascope
