/*
 * Checks when an input's tick count is far enough past the show's start to count, with rows on
 * both sides of the limit and of the counter's wrap.
 */
#include "saver/input_since_start.h"

#include <gtest/gtest.h>

namespace diascope {
namespace {

// 16 ticks after the start do not count and 17 do. Across the wrap, 0x10 - 0xFFFFFFFF is 17 in
// unsigned 32-bit arithmetic, so that row counts too.
TEST(InputSinceStartTest, OnlyInputMoreThanOneTickStepAfterTheStartCounts) {
  struct Case {
    const char* what;
    uint32_t last_input, start;
    bool counts;
  } cases[] = {
      {"long before", 1000, 600000, false},
      {"just before", 599999, 600000, false},
      {"at the start", 600000, 600000, false},
      {"within one tick step (the click that started it)", 600016, 600000, false},
      {"just past the step", 600017, 600000, true},
      {"a second after", 601000, 600000, true},
      // Across the counter's wrap after 49.7 days.
      {"after, across the wrap", 0x00000100u, 0xFFFFFF00u, true},
      {"before, across the wrap", 0xFFFFFF00u, 0x00000100u, false},
      {"just past the step, across the wrap", 0x00000010u, 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases) EXPECT_EQ(InputSinceStart(c.last_input, c.start), c.counts) << c.what;
}

}  // namespace
}  // namespace diascope
