/*
 * Translates between the words a user writes for options and the values the packer stores, and
 * supplies the texts for wrong input. Parsers lower-case or upper-case their input, look it up in
 * a table or read a bounded number, and return nothing instead of throwing. The tables serve both
 * directions, so a name's position in its table is its value. NearestName and Expected help a
 * caller word its complaint.
 */
#include "tools/lib/pack_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "settings/effect_choices.h"
#include "tools/lib/code_page.h"

namespace diascope {

// The index is the effect's number, so an entry cannot move without changing what existing numbers
// mean. Names must be lower case, because the input is lowered before it is compared.
const char* const kEffectNames[11] = {"random",       "cut",          "wipe-left-right",  "wipe-top-bottom",
                                      "zigzag-tiles", "random-tiles", "slide-left-right", "slide-top-bottom",
                                      "zoom",         "cross-fade",   "pan-and-zoom"};
const char* const kScalingNames[4] = {"centered", "random-position", "scale-to-fit", "stretch-to-fit"};

namespace {

std::string Lower(std::string text) {
  // std::tolower takes an unsigned char value or EOF, so a negative char must be cast first.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

template <size_t N>
std::optional<uint8_t> ByNameOrNumber(const std::string& text, const char* const (&names)[N]) {
  // Names are tried before numbers: among the effects "Zoom" and "8" both give 8, and "11" is out
  // of range.
  const std::string lower = Lower(text);
  for (size_t i = 0; i < N; ++i) {
    if (lower == names[i]) return uint8_t(i);
  }
  if (auto number = ParseIntInRange(text, 0, int32_t(N) - 1)) return uint8_t(*number);
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> ParseIntInRange(const std::string& text, int32_t low, int32_t high) {
  // Eleven characters hold the longest int32_t, "-2147483648", and nothing that long can overflow
  // strtoll.
  if (text.empty() || text.size() > 11) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // A text without digits stops strtoll at its start, so the end test refuses it too.
  if (*end != '\0' || value < low || value > high) return std::nullopt;
  return int32_t(value);
}

std::optional<std::pair<int32_t, int32_t>> ParseFit(const std::string& text) {
  // Lowered only to find "X" as well as "x"; lowering keeps each byte in its place, so the
  // position holds for the text itself.
  const size_t x = Lower(text).find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = ParseIntInRange(text.substr(0, x), 1, 65535);
  const auto height = ParseIntInRange(text.substr(x + 1), 1, 65535);
  // ParseIntInRange lets a leading plus through, so it is refused here. Both numbers are tested
  // first: a parsed width and height mean that text[0] and text[x + 1] exist.
  if (!width || !height || text[0] == '+' || text[x + 1] == '+') return std::nullopt;
  return std::pair{*width, *height};
}

std::optional<SlideFormat> ParseSlideFormat(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "auto") return SlideFormat::Auto;
  if (lower == "jpeg" || lower == "jpg") return SlideFormat::Jpeg;
  if (lower == "bmp") return SlideFormat::Bmp;
  return std::nullopt;
}

std::optional<int32_t> ParseCodePage(const std::string& text) {
  // The range keeps the number small before the list of known ANSI code pages decides.
  const auto number = ParseIntInRange(text, 1, 65535);
  if (!number || !IsAnsiCodePage(*number)) return std::nullopt;
  return number;
}

std::optional<Placement> ParsePlacement(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "whole") return Placement::kWhole;
  if (lower == "classic" || lower == "as-specified") return Placement::kClassic;
  return std::nullopt;
}

const char* PlacementName(Placement placement) { return placement == Placement::kWhole ? "whole" : "classic"; }

namespace {
// Each table follows the order of its enum's values, because ByName casts the index straight to
// the enum and the functions that name a value index by it.
const char* const kMonitorModeNames[] = {"primary", "same", "each"};
const char* const kMotionNames[] = {"classic", "smooth"};
const char* const kRandomOrderNames[] = {"classic", "shuffle"};
const char* const kCaptionSourceNames[] = {"none", "text", "date", "name"};
const char* const kCaptionCornerNames[] = {"bottom-right", "bottom-left", "top-left", "top-right"};
const char* const kClockFaceNames[] = {"none", "time", "date-time"};
const char* const kClockMonitorsNames[] = {"every", "primary"};

// The enum value whose name, in the order of its values, `text` spells.
template <typename Enum, size_t N>
std::optional<Enum> ByName(const std::string& text, const char* const (&names)[N]) {
  const std::string lower = Lower(text);
  for (size_t value = 0; value < N; ++value) {
    if (lower == names[value]) return Enum(value);
  }
  return std::nullopt;
}
}  // namespace

std::optional<MonitorMode> ParseMonitorMode(const std::string& text) {
  return ByName<MonitorMode>(text, kMonitorModeNames);
}

const char* MonitorModeName(MonitorMode mode) {
  // The bound is the table's length and must grow with it. A value outside the enum is spelled as
  // the first name instead of reading past the table; the similar functions down to
  // ClockMonitorsName do the same.
  return uint8_t(mode) < 3 ? kMonitorModeNames[uint8_t(mode)] : "primary";
}

std::optional<Motion> ParseMotion(const std::string& text) { return ByName<Motion>(text, kMotionNames); }

const char* MotionName(Motion motion) { return uint8_t(motion) < 2 ? kMotionNames[uint8_t(motion)] : "classic"; }

std::optional<RandomOrder> ParseRandomOrder(const std::string& text) {
  return ByName<RandomOrder>(text, kRandomOrderNames);
}

const char* RandomOrderName(RandomOrder order) {
  return uint8_t(order) < 2 ? kRandomOrderNames[uint8_t(order)] : "classic";
}

std::optional<CaptionSource> ParseCaptionSource(const std::string& text) {
  return ByName<CaptionSource>(text, kCaptionSourceNames);
}

const char* CaptionSourceName(CaptionSource source) {
  return uint8_t(source) < 4 ? kCaptionSourceNames[uint8_t(source)] : "none";
}

std::optional<CaptionCorner> ParseCaptionCorner(const std::string& text) {
  return ByName<CaptionCorner>(text, kCaptionCornerNames);
}

const char* CaptionCornerName(CaptionCorner corner) {
  return uint8_t(corner) < 4 ? kCaptionCornerNames[uint8_t(corner)] : "bottom-right";
}

std::optional<ClockFace> ParseClockFace(const std::string& text) { return ByName<ClockFace>(text, kClockFaceNames); }

const char* ClockFaceName(ClockFace face) { return uint8_t(face) < 3 ? kClockFaceNames[uint8_t(face)] : "none"; }

std::optional<ClockMonitors> ParseClockMonitors(const std::string& text) {
  return ByName<ClockMonitors>(text, kClockMonitorsNames);
}

const char* ClockMonitorsName(ClockMonitors monitors) {
  return uint8_t(monitors) < 2 ? kClockMonitorsNames[uint8_t(monitors)] : "every";
}

std::optional<uint8_t> ParseEffect(const std::string& text) { return ByNameOrNumber(text, kEffectNames); }
std::optional<uint8_t> ParseScaling(const std::string& text) { return ByNameOrNumber(text, kScalingNames); }

std::optional<uint8_t> ParseOrder(const std::string& text) {
  const std::string lower = Lower(text);
  // Only the exact digits count here, so "00" is refused, though ParseEffect would take it as 0.
  if (lower == "sequential" || lower == "0") return uint8_t(0);
  if (lower == "random" || lower == "1") return uint8_t(1);
  return std::nullopt;
}

std::string EffectMotionProblem(uint8_t effect, Motion motion) {
  // The effects a motion supports are the numbers below its count, so only those between this
  // motion's count and the smooth count have a problem that smooth motion solves. A number beyond
  // both gets no text here.
  if (effect < EffectCount(motion) || effect >= EffectCount(Motion::kSmooth)) return "";
  return std::string("the ") + kEffectNames[effect] + " effect needs smooth motion";
}

// The text follows an option's name and precedes the rejected value, as MsiCommand puts them
// together. The limits are written out by hand, so they must be changed along with the parsers and
// tables they describe.
std::string Expected(ValueKind kind) {
  // Generic because the two tables differ in length. For scaling it gives "expected one of
  // centered, random-position, scale-to-fit, stretch-to-fit, or 0 to 3".
  const auto one_of = [](const auto& names, const char* numbers) {
    std::string text = "expected one of";
    for (const char* name : names) text += std::string(" ") + name + ",";
    return text + " or " + numbers;
  };
  switch (kind) {
    case ValueKind::Effect: return one_of(kEffectNames, "0 to 10");
    case ValueKind::Scaling: return one_of(kScalingNames, "0 to 3");
    case ValueKind::Order: return "expected sequential or random (or 0, 1)";
    case ValueKind::Key:
      return "expected a letter or digit, F1 to F24, SPACE, ENTER, TAB, HOME, END, INSERT, DELETE, PAUSE, NONE, "
             "or a key code of two or three digits up to 255";
    case ValueKind::Fit: return "expected WIDTHxHEIGHT such as 1920x1080, each 1 to 65535";
    case ValueKind::Format: return "expected auto, jpeg or bmp";
    case ValueKind::Quality: return "expected a whole number from 1 to 100";
    case ValueKind::Transition: return "expected tenths of a second, a whole number from 0 to 50";
    case ValueKind::Sustain: return "expected seconds, a whole number from 1 to 60";
    case ValueKind::CodePage: return std::string("expected a Windows code page: ") + kAnsiCodePages;
    case ValueKind::Placement: return "expected whole or classic (also as-specified)";
    case ValueKind::Monitors: return "expected each, same or primary";
    case ValueKind::Motion: return "expected smooth or classic";
    case ValueKind::RandomOrder: return "expected shuffle or classic";
    case ValueKind::Jobs: return "expected a whole number from 1 to 64";
    case ValueKind::Caption: return "expected none, text, date or name";
    case ValueKind::CaptionCorner: return "expected bottom-right, bottom-left, top-left or top-right";
    case ValueKind::Clock: return "expected none, time or date-time";
    case ValueKind::ClockMonitors: return "expected every or primary";
  }
  return "";
}

// Only `text` is lowered, so a capital in a candidate counts as an edit. Of equally near
// candidates the first stays, and an empty list gives an empty string.
std::string NearestName(const std::string& text, const std::vector<std::string>& candidates) {
  const std::string lower = Lower(text);
  std::string best;
  size_t best_distance = std::string::npos;
  for (const std::string& candidate : candidates) {
    // Edits (insert, delete, change, swap of neighbours) from one to the other.
    const std::string& a = lower;
    const std::string& b = candidate;
    // d[i][j] is the least number of edits between the first i letters of `a` and the first j of
    // `b`. The first row and column are pure inserts or deletes, and the last cell is the answer.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      for (size_t j = 1; j <= b.size(); ++j) {
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        // Two swapped neighbours cost one edit, not two. "tiem" is thus one edit from "time",
        // which is just what a four-letter word may be off; as two changes it would be refused.
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
    if (d[a.size()][b.size()] < best_distance) {
      best_distance = d[a.size()][b.size()];
      best = candidate;
    }
  }
  // A third of the word may be off, and at least one letter.
  return best_distance <= std::max<size_t>(1, best.size() / 3) ? best : "";
}

namespace {

// Names are in capitals because ParseKey raises its input before comparing.
const struct {
  const char* name;
  int16_t code;
} kNamedKeys[] = {{"NONE", 0}, {"SPACE", 0x20}, {"ENTER", 0x0D}, {"TAB", 0x09}, {"HOME", 0x24}, {"END", 0x23},
                  {"INSERT", 0x2D}, {"DELETE", 0x2E}, {"PAUSE", 0x13}};

}  // namespace

std::optional<int16_t> ParseKey(const std::string& text) {
  const std::string upper = [&] {
    std::string u = text;
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  // A single digit means the key with that digit, not a code: "7" gives 55, the character's own
  // code, while "07" falls through to the number at the end and gives 7.
  if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0]))) return int16_t(upper[0]);
  if (upper.size() >= 2 && upper[0] == 'F') {
    // "F13" gives 0x70 + 13 - 1 = 124. "F25" is out of range, matches nothing below and ends as no
    // key.
    if (auto n = ParseIntInRange(upper.substr(1), 1, 24)) return int16_t(0x70 + *n - 1);
  }
  for (const auto& named : kNamedKeys) {
    if (upper == named.name) return named.code;
  }
  if (auto n = ParseIntInRange(text, 0, 255)) return int16_t(*n);
  return std::nullopt;
}

// For codes 0 to 255 ParseKey reads the text back as the same code, so the order and special cases
// of the two functions must stay in step.
std::string KeyText(int16_t code) {
  if (code == 0) return "NONE";
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, char(code));
  if (code >= 0x70 && code < 0x70 + 24) return "F" + std::to_string(code - 0x70 + 1);
  // One digit alone would be read as that digit's key.
  return (code < 10 ? "0" : "") + std::to_string(code);
}

// Unlike KeyText it prefers the table, so 0x20 is "SPACE" and not "32", and it gives an empty
// string for a code without a name.
std::string KeyName(int16_t code) {
  for (const auto& named : kNamedKeys) {
    if (named.code == code) return named.name;
  }
  const std::string text = KeyText(code);
  // Text that is just the code in digits, with or without the added zero, is no name. The key "7"
  // passes, as its code is 55.
  return text == std::to_string(code) || text == "0" + std::to_string(code) ? "" : text;
}

}  // namespace diascope
