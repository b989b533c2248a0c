#include "tools/lib/pack_options.h"

#include <cctype>
#include <cstdlib>

namespace diascope {

const char* const kEffectNames[9] = {"random",       "cut",      "wipe-left-right", "wipe-top-bottom", "zigzag-tiles",
                                     "random-tiles", "slide-left-right", "slide-top-bottom", "zoom"};
const char* const kScalingNames[4] = {"centered", "random-position", "scale-to-fit", "stretch-to-fit"};

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

template <size_t N>
std::optional<uint8_t> ByNameOrNumber(const std::string& text, const char* const (&names)[N]) {
  const std::string lower = Lower(text);
  for (size_t i = 0; i < N; ++i) {
    if (lower == names[i]) return uint8_t(i);
  }
  if (auto number = ParseIntInRange(text, 0, int32_t(N) - 1)) return uint8_t(*number);
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> ParseIntInRange(const std::string& text, int32_t low, int32_t high) {
  if (text.empty() || text.size() > 11) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || value < low || value > high) return std::nullopt;
  return int32_t(value);
}

std::optional<std::pair<int32_t, int32_t>> ParseFit(const std::string& text) {
  const size_t x = Lower(text).find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = ParseIntInRange(text.substr(0, x), 1, 65535);
  const auto height = ParseIntInRange(text.substr(x + 1), 1, 65535);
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

std::optional<Placement> ParsePlacement(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "whole") return Placement::kWhole;
  if (lower == "classic" || lower == "as-specified") return Placement::kClassic;
  return std::nullopt;
}

const char* PlacementName(Placement placement) { return placement == Placement::kWhole ? "whole" : "classic"; }

std::optional<uint8_t> ParseEffect(const std::string& text) { return ByNameOrNumber(text, kEffectNames); }
std::optional<uint8_t> ParseScaling(const std::string& text) { return ByNameOrNumber(text, kScalingNames); }

std::optional<uint8_t> ParseOrder(const std::string& text) {
  const std::string lower = Lower(text);
  if (lower == "sequential" || lower == "0") return uint8_t(0);
  if (lower == "random" || lower == "1") return uint8_t(1);
  return std::nullopt;
}

std::optional<int16_t> ParseKey(const std::string& text) {
  const std::string upper = [&] {
    std::string u = text;
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0]))) return int16_t(upper[0]);
  if (upper.size() >= 2 && upper[0] == 'F') {
    if (auto n = ParseIntInRange(upper.substr(1), 1, 24)) return int16_t(0x70 + *n - 1);
  }
  static const struct {
    const char* name;
    int16_t code;
  } kNamed[] = {{"NONE", 0}, {"SPACE", 0x20}, {"ENTER", 0x0D}, {"TAB", 0x09}, {"HOME", 0x24}, {"END", 0x23},
                {"INSERT", 0x2D}, {"DELETE", 0x2E}, {"PAUSE", 0x13}};
  for (const auto& named : kNamed) {
    if (upper == named.name) return named.code;
  }
  if (auto n = ParseIntInRange(text, 0, 255)) return int16_t(*n);
  return std::nullopt;
}

}  // namespace diascope
