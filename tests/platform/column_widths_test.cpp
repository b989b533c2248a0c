#include "platform/column_widths.h"

#include <gtest/gtest.h>

#include <vector>

namespace diascope {
namespace {

using Widths = std::vector<int32_t>;

TEST(FitColumnWidths, CutsOnlyTheWidestColumnsToWhatTheRoomLeaves) {
  const struct {
    Widths wanted, least;
    int32_t room;
    Widths fitted;
  } cases[] = {
      {{60, 40, 100}, {30, 30, 30}, 300, {60, 40, 100}},   // room to spare: as wanted
      {{60, 40, 100}, {30, 30, 30}, 200, {60, 40, 100}},   // just fits
      {{60, 40, 300}, {30, 30, 30}, 200, {60, 40, 100}},   // the one wide column gives way
      {{60, 200, 300}, {30, 30, 30}, 260, {60, 100, 100}}, // two wide ones share what is left
      {{60, 40, 300}, {30, 50, 30}, 200, {60, 50, 90}},    // a title wider than its texts holds
      {{60, 40, 300}, {70, 70, 70}, 150, {70, 70, 70}},    // not even the titles fit: those
      {{}, {}, 100, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitColumnWidths(c.wanted, c.least, c.room), c.fitted) << c.room;
}

}  // namespace
}  // namespace diascope
