#pragma once
// Parsing of the packer's option values: effect, scaling and order names, times
// and the web-jump key.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "payload/show_options_block.h"
#include "tools/lib/picture_convert.h"

namespace diascope {

// Each returns nothing when the text is not a valid value.
std::optional<uint8_t> ParseEffect(const std::string& text);
std::optional<uint8_t> ParseScaling(const std::string& text);
std::optional<uint8_t> ParseOrder(const std::string& text);
// A virtual-key code: a number 0..255, a letter or digit, F1..F24, or a few names.
std::optional<int16_t> ParseKey(const std::string& text);
// The text ParseKey reads back as `code` (0..255): NONE, a letter or digit,
// F1..F24, or the number of at least two digits.
std::string KeyText(int16_t code);
// The name --web-jump-key takes for `code` ("F12", "SPACE", "W", "NONE");
// empty for a key that has only its number.
std::string KeyName(int16_t code);
std::optional<int32_t> ParseIntInRange(const std::string& text, int32_t low, int32_t high);
// "WIDTHxHEIGHT", each 1..65535.
std::optional<std::pair<int32_t, int32_t>> ParseFit(const std::string& text);
std::optional<SlideFormat> ParseSlideFormat(const std::string& text);
// One of the Windows ANSI code pages, by number.
std::optional<int32_t> ParseCodePage(const std::string& text);
// "whole" or "classic" (also "as-specified").
std::optional<Placement> ParsePlacement(const std::string& text);
const char* PlacementName(Placement placement);
// "primary", "same" or "each".
std::optional<MonitorMode> ParseMonitorMode(const std::string& text);
const char* MonitorModeName(MonitorMode mode);
// "classic" or "smooth".
std::optional<Motion> ParseMotion(const std::string& text);
const char* MotionName(Motion motion);
// "shuffle" or "classic".
std::optional<RandomOrder> ParseRandomOrder(const std::string& text);
const char* RandomOrderName(RandomOrder order);
// "none", "text", "date" or "name".
std::optional<CaptionSource> ParseCaptionSource(const std::string& text);
const char* CaptionSourceName(CaptionSource source);
// "bottom-right", "bottom-left", "top-left" or "top-right".
std::optional<CaptionCorner> ParseCaptionCorner(const std::string& text);
const char* CaptionCornerName(CaptionCorner corner);
// "none", "time" or "date-time".
std::optional<ClockFace> ParseClockFace(const std::string& text);
const char* ClockFaceName(ClockFace face);
// "every" or "primary".
std::optional<ClockMonitors> ParseClockMonitors(const std::string& text);
const char* ClockMonitorsName(ClockMonitors monitors);

// By TransitionEffect value; the last two are drawn only in smooth motion.
extern const char* const kEffectNames[11];
extern const char* const kScalingNames[4];

// Why a show of `motion` cannot play `effect` ("the cross-fade effect needs
// smooth motion"); empty when it can. A classic player plays those as Cut.
std::string EffectMotionProblem(uint8_t effect, Motion motion);

// What a valid value looks like, for the messages of the command line and of
// show files: "expected ..." follows the option or key.
enum class ValueKind { Effect, Scaling, Order, Key, Fit, Format, Quality, Transition, Sustain, CodePage, Placement, Monitors, Motion, RandomOrder, Jobs, Caption, CaptionCorner, Clock, ClockMonitors };
std::string Expected(ValueKind kind);

// The candidate nearest to `text` when it is close enough to be a slip of the
// keyboard (a few letters off); empty when none is.
std::string NearestName(const std::string& text, const std::vector<std::string>& candidates);

}  // namespace diascope
