#pragma once
// Whether the user came back while the saver was starting. The system starts
// a screen saver only after a time without input, so input after the
// program's start is the user's, though no window of the saver was there yet
// to take it.
#include <cstdint>

namespace diascope {

// The tick counter's step on Windows (about 15.6 ms): the start is derived
// from two clocks of that grain, and the click that started the saver by hand
// (a Preview or Try it button) comes just before the program.
constexpr int32_t kStartTickSlackMs = 16;

// Both are tick counts in ms; their difference is taken as a signed 32-bit
// number, so the counter's wrap after 49.7 days does not matter. Input counts
// when it came more than one tick step after the start.
bool InputSinceStart(uint32_t last_input, uint32_t program_start);

}  // namespace diascope
