#pragma once
// Which way a smooth show's frames are drawn: by the graphics card where it
// can, by the processor otherwise, and a line that says which and why.
#include <cstdint>
#include <string>

namespace diascope {

// The per-user value under the settings key that, set to anything but 0,
// keeps every show on the software path (a driver that misbehaves).
constexpr char kSoftwareFramesValue[] = "Software Frames";
// A test's per-user value: N, not 0, makes the card's path take its Nth frame
// as a device lost, so that the software path's taking over can be seen
// through the real program. No user sets it by chance.
constexpr char kCardLostAtValue[] = "Card Lost At Frame";

// The lowest feature level the card's shaders need (D3D_FEATURE_LEVEL_10_0).
constexpr uint32_t kLowestFeatureLevel = 0xa000;

// What is known before the card is asked.
struct ShowSurface {
  bool smooth = false;        // a classic show draws through the canvas alone
  bool whole_window = false;  // the show covers the whole saver window
  bool preview = false;       // the control panel's small preview
  bool software_forced = false;
};

// Empty when the card may be tried; otherwise why not, for the trace.
std::string SoftwareBeforeCard(const ShowSurface& surface);

// What the card answered; `failed` names the first step that failed, if any.
struct CardAnswer {
  std::string failed;
  uint32_t feature_level = 0;
};

// Empty when the card's path runs; otherwise why not, for the trace.
std::string SoftwareAfterCard(const CardAnswer& answer);

// The trace line: the path that runs and, for the software path, why.
std::string FramePathTrace(const std::string& software_reason);

}  // namespace diascope
